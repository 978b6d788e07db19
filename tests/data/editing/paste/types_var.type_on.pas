unit TypesVar;

interface

var
  Count: Integer;

type
  TCompare = function(A, B: Integer): Integer;

implementation

end.
