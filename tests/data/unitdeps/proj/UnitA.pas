unit UnitA;

interface

uses
  UnitC, Shared;

type
  TA = class
  end;

implementation

uses
  UnitF, Shared;

end.
