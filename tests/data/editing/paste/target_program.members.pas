program TargetProgram;

procedure Existing;
begin
end;

function Count: Integer;
begin
  // TODO -cKv: Count default body inserted
end;

procedure Create;
begin
  // TODO -cKv: Create default body inserted
end;

procedure Run(A: Integer);
begin
  Writeln(A);
end;

begin
  Existing;
end.
