unit Words;

interface

procedure Run;

implementation

procedure Run;
var
  S: string;
begin
  S := 'begin END and Or';  { BEGIN end }
  // End of Then
  if S <> '' then
  begin
    S := S + #13;
  end;
end;

end.
