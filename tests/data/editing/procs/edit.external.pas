unit Edit;

interface

// Computes the total.
procedure Total(A: Integer);
procedure Drop(A: Integer);
procedure Lib(A, B: Integer);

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

procedure Lib(A, B: Integer); external 'lib.dll';

end.
