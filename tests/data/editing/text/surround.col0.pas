unit Surround;

interface

implementation

procedure Run;
begin
  X := A + B;
  { It's }
  ⎀begin
    Call(X);
  end;
  Call(Y);

end;

end.
