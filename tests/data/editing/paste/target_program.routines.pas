program TargetProgram;

uses
  Classes,
  Math;

procedure Existing;
begin
end;

procedure Priv;
begin
end;

procedure Pub(A: Integer);
begin
  Priv;
end;

begin
  Existing;
end.
