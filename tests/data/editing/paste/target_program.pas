program TargetProgram;

procedure Existing;
begin
end;

begin
  Existing;
end.
