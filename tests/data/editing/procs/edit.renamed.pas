unit Edit;

interface

// Computes the total.
procedure Total(A: Integer);
procedure Drop(A: Integer);
procedure Lib(A: Integer);

implementation

procedure Assist(Value: Integer);
begin
end;

procedure Total(A: Integer);
begin
  Assist(A);
end;

procedure Drop(A: Integer);
begin
end;

procedure Lib(A: Integer); external 'lib.dll';

end.
