unit Types1;

// A new class may be named TWidget.

interface

uses
  Classes;

type
  IRunner = interface
    procedure Run;
  end;

  TBase = class(TInterfacedObject, IRunner)
  public
    procedure Run;
  end;

  TMiddle = class(TBase, IRunner)
  end;

  TChild = class(TMiddle)
  end;

implementation

procedure TBase.Run;
begin
end;

end.
