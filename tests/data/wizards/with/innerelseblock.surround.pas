unit InnerElseBlock;

interface

implementation

procedure Test(X: TObject);
begin
be⎀gin
  if A then
  begin
    B;
  end
  else
    C;
end;
  D;
end;

end.
