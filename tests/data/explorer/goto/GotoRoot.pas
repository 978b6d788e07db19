unit GotoRoot;

interface

type
  TObject = class
  public
    constructor Create;
    procedure Free;
  end;

implementation

constructor TObject.Create;
begin
end;

procedure TObject.Free;
begin
end;

end.
