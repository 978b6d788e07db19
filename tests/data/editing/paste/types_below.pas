unit TypesBelow;

interface

var
  Count: Integer;

type
  TKind = (kA, kB);

implementation

end.
