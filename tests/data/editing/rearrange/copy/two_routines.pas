unit TwoRoutines;

interface

procedure Pub(A: Integer);

implementation

procedure Priv;
begin
end;

procedure Pub(A: Integer);
begin
  Priv;
end;

end.
