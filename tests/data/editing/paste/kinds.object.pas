unit kinds;

interface

type
  IShape = interface
  end;

  TOldShape = object
    constructor Create;
    function Area: Double; virtual;
    procedure Handle(var Msg: TMessage);
    procedure Paint; virtual;
    procedure Reset;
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

constructor TOldShape.Create;
begin
  inherited Create;
end;

function TOldShape.Area: Double;
begin
  // TODO -cKv: TOldShape.Area default body inserted
end;

procedure TOldShape.Handle(var Msg: TMessage);
begin
end;

procedure TOldShape.Paint;
begin
  Refresh;
end;

procedure TOldShape.Reset;
begin
end;

end.
