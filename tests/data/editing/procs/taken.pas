unit Taken;

interface

procedure NewProcedure;
procedure NewProcedure1;

implementation

procedure NewProcedure;
begin
end;

procedure NewProcedure1;
begin
  X := ⟦1 + 2⟧;
end;

end.
