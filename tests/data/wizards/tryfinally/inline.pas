unit Inline;

interface

implementation

procedure Load(const FileName: string);
begin
  var L: TStringList := TStringList.Create;
⟦  L.LoadFromFile(FileName);
⟧end;

end.
