unit DataModuleWins;

interface

type
  THelper = class(TObject)
    Count: Integer;
    procedure Work;
  end;

  TData = class(TDataModule)
  end;

implementation

{$R *.dfm}

procedure THelper.Work;
begin
end;

end.
