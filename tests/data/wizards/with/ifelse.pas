unit IfElse;

interface

implementation

procedure Test(P: TObject; C: Boolean);
begin
  if C then ⎀with P do Show else Hide;
  Done;
end;

end.
