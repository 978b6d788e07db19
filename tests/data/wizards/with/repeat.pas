unit RepeatUntil;

interface

implementation

procedure Test(X: TObject);
begin
  ⎀with X do repeat A; B; until C;
  D;
end;

end.
