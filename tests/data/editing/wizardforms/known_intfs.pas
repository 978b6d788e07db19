unit KnownIntfs;

interface

type
  IKnownA = interface
    procedure Run;
  end;

  IFoo = interface
    procedure Bar;
  end;

  IDispKnown = dispinterface
    procedure Go;
  end;

implementation

end.
