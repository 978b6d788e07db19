unit widgets;

interface

type
  TWidget = class
  end;

implementation

end.
