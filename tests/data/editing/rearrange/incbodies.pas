unit IncBodies;

interface

type
  TInc = class
    procedure Zeta;
    procedure Alpha;
  end;

implementation

{$I incbodies.inc}

end.
