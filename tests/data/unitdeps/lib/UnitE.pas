unit UnitE;

interface

{$I notthere.inc}

implementation

end.
