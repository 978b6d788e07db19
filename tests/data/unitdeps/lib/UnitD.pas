unit UnitD;

interface

implementation

end.
