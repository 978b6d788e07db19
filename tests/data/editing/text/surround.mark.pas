unit Surround;

interface

implementation

procedure Run;
begin
  X := A + B;
  { It's }
  if ⎀ then
  begin
    Call(X);
    Call(Y);
  end;

end;

end.
