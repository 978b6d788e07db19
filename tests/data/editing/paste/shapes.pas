unit shapes;

interface

uses
  base_unit;

type
  TCircle = class(TShape)
  end;

  TOrphan = class(TUnknownBase)
  end;

implementation

end.
