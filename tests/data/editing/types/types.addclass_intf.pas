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

  TChild = class(TMiddle)
  end;

  TWidget = class(TBase, IRunner)
  end;

implementation

procedure TBase.Run;
begin
end;

end.
