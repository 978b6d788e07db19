unit Override;

interface

implementation

procedure Load(const FileName: string);
var
  List: TStringList;
begin
  List := TStringList.Create;
  try
    ⎀List.LoadFromFile(FileName);
    List.Sort;
  finally
    List.Free;
    // released
  end;
end;

end.
