unit TypesVar;

interface

var
  Count: Integer;

implementation

end.
