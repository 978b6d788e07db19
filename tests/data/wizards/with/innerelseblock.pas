unit InnerElseBlock;

interface

implementation

procedure Test(X: TObject);
begin
  ⎀with X do
    if A then
    begin
      B;
    end
    else
      C;
  D;
end;

end.
