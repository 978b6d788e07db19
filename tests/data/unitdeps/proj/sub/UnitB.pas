unit UnitB;

interface

uses
  UnitA;

implementation

end.
