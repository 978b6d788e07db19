unit Guard;

interface

implementation

procedure Load(const FileName: string);
var
  List: TStringList;
begin
  try
    List := TStringList.Create;
    List.LoadFromFile(FileName);
  finally
    ⎀.Free;
  end;
end;

end.
