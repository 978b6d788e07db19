unit TypesBelow;

interface

var
  Count: Integer;

type
  TKind = (kA, kB);

type
  TCompare = function(A, B: Integer): Integer;

implementation

end.
