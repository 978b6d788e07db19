unit Assign;

interface

implementation

procedure Run;
begin
  with Self do
  begin
⎀    B := A;
    Compute(X, Y) + 1 := Total.Value;
  end;
  if Ready then
    A := B
  end;
  if A > B then A := B;
end;

end.
