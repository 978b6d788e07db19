unit Surround;

interface

implementation

procedure Run;
begin
  X := A + B;
  { It's }
  Call((X)⎀);
  Call(Y);

end;

end.
