unit UnitC;

{ The file name is in lower case: the unit is found without regard to case. }

interface

implementation

uses
  UnitA;

end.
