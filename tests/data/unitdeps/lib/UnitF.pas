unit UnitF;

interface

uses
  Forms {$I morelibs.inc};

implementation

end.
