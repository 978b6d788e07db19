unit Taken;

// A new class may be named ⟦TWidget⟧.

interface

type
  TWidget = class
  end;

implementation

end.
