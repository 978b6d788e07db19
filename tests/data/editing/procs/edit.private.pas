unit Edit;

interface

procedure Drop(A: Integer);
procedure Lib(A: Integer);

implementation

// Computes the total.
procedure Total(A: Integer); forward;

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

procedure Lib(A: Integer); external 'lib.dll';

end.
