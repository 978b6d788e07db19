unit unwrap;

interface

/// A paragraph that is
/// spread over three
/// source lines.
///
/// <param name="A">The first value,</param>
/// joined to its param line.
/// <returns>The sum.</returns>
function Target(A: Integer): Integer;

implementation

function Target(A: Integer): Integer;
begin
  Result := A;
end;

end.
