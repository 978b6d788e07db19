unit Edit;

interface

// Computes the total.
procedure Total(A: Integer);
procedure Drop(A: Integer);
procedure Lib(A: Integer);

implementation

procedure Helper(Value: Integer);
begin
end;

procedure Total(A: Integer);
begin
  Helper(A);
end;

procedure Drop(A: Integer);
begin
end;

procedure Lib(A: Integer);
begin
  // TODO -cKv: Lib default body inserted
end;

end.
