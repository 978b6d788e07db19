unit CommentBlock;

interface

implementation

procedure Run;
begin
⟦  A := 1;
  if A > 0 then
    B := 2;
⟧  Done;
end;

end.
