unit UnitTypes;

interface

type
  TPoint = record
    X, Y: Integer;
  end;

procedure NewProcedure;

implementation

procedure First;
begin
end;

procedure Second;
begin
end;

procedure NewProcedure;
begin
  // TODO -cKv: NewProcedure default body inserted
end;

end.
