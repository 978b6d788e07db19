unit Parens;

interface

implementation

procedure Compute(A, B, C: Integer);
var
  X: Integer;
begin
  X := (A + (B * C))⎀;
end;

end.
