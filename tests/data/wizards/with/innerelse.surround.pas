unit InnerElse;

interface

implementation

procedure Test(X: TObject);
begin
be⎀gin
   if A then B else C;
end;
  D;
end;

end.
