unit walker;

interface

type
  IWalker = interface
    procedure Walk(Steps: Integer);
    function Position: Integer;
  end;

  TImpl = class(TInterfacedObject)
  end;

implementation

end.
