unit kinds;

interface

type
  IShape = interface
  end;

  TOldShape = object
  end;

  TShapeRec = record
  public
    constructor Create;
    function Area: Double;
    procedure Handle(var Msg: TMessage);
    procedure Paint;
    class procedure Reset; static;
    property Size: Integer read FSize write FSize default 4;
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

constructor TShapeRec.Create;
begin
  inherited Create;
end;

function TShapeRec.Area: Double;
begin
  // TODO -cKv: TShapeRec.Area default body inserted
end;

procedure TShapeRec.Handle(var Msg: TMessage);
begin
end;

procedure TShapeRec.Paint;
begin
  Refresh;
end;

class procedure TShapeRec.Reset;
begin
end;

end.
