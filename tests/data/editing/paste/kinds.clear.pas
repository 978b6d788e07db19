unit kinds;

interface

type
  IShape = interface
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
  public
    constructor Create;
    function Area: Double; override;
    procedure Handle(var Msg: TMessage); message 12;
    procedure Paint; dynamic;
    class procedure Reset;
    property Size: Integer read FSize write FSize default 4;
  end;

implementation

function TBase.Area: Double;
begin
  Result := 0;
end;

constructor TDerived.Create;
begin
  inherited Create;
end;

function TDerived.Area: Double;
begin
  Result := inherited Area;
end;

procedure TDerived.Handle(var Msg: TMessage);
begin
  inherited Handle(Msg);
end;

procedure TDerived.Paint;
begin
  inherited Paint;
end;

class procedure TDerived.Reset;
begin
  inherited Reset;
end;

end.
