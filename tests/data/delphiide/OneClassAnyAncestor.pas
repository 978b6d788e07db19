unit OneClassAnyAncestor;

interface

type
  TSettingsHolder = class(TComponent)
    procedure Load;
  end;

implementation

{$R *.dfm}

procedure TSettingsHolder.Load;
begin
end;

end.
