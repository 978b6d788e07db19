unit Assign;

interface

implementation

procedure Run;
begin
  with Self do
  begin
    A := B;
    Total.Value := Compute(X, Y) + 1;
  end;
  if Ready then
⎀    B := A
  end;
  if A > B then A := B;
end;

end.
