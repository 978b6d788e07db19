unit Inline;

interface

implementation

procedure Load(const FileName: string);
begin
  var L: TStringList := TStringList.Create;
  try
    ⎀L.LoadFromFile(FileName);
  finally
    L.Free;
  end;
end;

end.
