unit Create;

interface

implementation

procedure Load(const FileName: string);
var
  List: TStringList;
begin
  List := TStringList.Create;
⟦  List.LoadFromFile(FileName);
  List.Sort;
⟧end;

end.
