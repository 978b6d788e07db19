unit InnerElse;

interface

implementation

procedure Test(X: TObject);
begin
  ⎀with X do if A then B else C;
  D;
end;

end.
