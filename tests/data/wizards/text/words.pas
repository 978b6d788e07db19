unit Words;

INTERFACE

Procedure Run;

implementation

procedure Run;
var
  S: STRING;
begin
  S := 'begin END and Or';  { BEGIN end }
  // End of Then
  if S <> '' THEN
  BEGIN
    S := S + #13;
  End;
end;

END.
