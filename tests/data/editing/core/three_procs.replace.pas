unit three_procs;

interface

implementation

procedure A;
begin
end;

// B writes nothing,
// reads nothing
// and returns at once
procedure B;
begin
end;

procedure C;
begin
end;

end.
