unit RepeatUntil;

interface

implementation

procedure Test(X: TObject);
begin
be⎀gin
   repeat A; B; until C;
end;
  D;
end;

end.
