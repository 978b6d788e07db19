unit kinds;

interface

type
  IShape = interface
    function Area: Double;
    procedure Create;
    procedure Handle(var Msg: TMessage);
    procedure Paint;
    procedure Reset;
    property Size: Integer read FSize write FSize;
  end;

  TOldShape = object
  end;

  TShapeRec = record
  end;

  TBase = class
  public
    function Area: Double; virtual;
  end;

  TDerived = class(TBase)
  end;

implementation

function TBase.Area: Double;
begin
  Result := 0;
end;

end.
