unit TypesVar;

interface

function Compare(A, B: Integer): Integer;

var
  Count: Integer;

implementation

function Compare(A, B: Integer): Integer;
begin
  // TODO -cKv: Compare default body inserted
  Result := ;
end;

end.
