unit UnitTypes;

interface

type
  TPoint = record
    X, Y: Integer;
  end;

implementation

procedure First;
begin
end;

procedure Second;
begin
end;
⎀
end.
