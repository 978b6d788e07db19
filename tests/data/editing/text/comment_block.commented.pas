unit CommentBlock;

interface

implementation

procedure Run;
begin
// old code
//A := 1;
//if A > 0 then
//  B := 2;
  Done;
end;

end.
