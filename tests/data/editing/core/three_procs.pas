unit three_procs;

interface

implementation

procedure A;
begin
end;

// B writes nothing
procedure B;
begin
end;

procedure C;
begin
end;

end.
