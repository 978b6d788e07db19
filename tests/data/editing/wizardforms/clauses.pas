unit Clauses;

interface

type
  IFoo = interface
    procedure Bar;
    function Count: Integer;
  end;

  IBar = interface
    function Calc: Integer;
  end;

  TImpl = class(TInterfacedObject, IBar, IFoo)
  private
    procedure Secret;
  strict private
    procedure Hidden;
  protected
    function DoCount: Integer;
  public
    procedure IFoo.Bar = DoBar;
    procedure DoBar;
    constructor Create;
  end;

  TOther = class(TInterfacedObject, IFoo)
  public
    function IFoo.Count = GetCount;
    function GetCount: Integer;
    procedure Bar;
  end;

implementation

end.
