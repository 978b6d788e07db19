unit Plain;

interface

function Answer: Integer;

implementation

function Answer: Integer;
begin
  Result := 42; // no literal here
end;

end.
