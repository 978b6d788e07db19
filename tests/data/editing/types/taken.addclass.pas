unit Taken;

// A new class may be named TWidget.

interface

type
  TWidget = class
  end;

  TWidget1 = class(TObject)
  end;

implementation

end.
