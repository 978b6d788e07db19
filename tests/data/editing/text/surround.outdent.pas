unit Surround;

interface

implementation

procedure Run;
begin
  X := A + B;
  { It's }
⎀try
  Call(X);
  Call(Y);
finally
end;

end;

end.
