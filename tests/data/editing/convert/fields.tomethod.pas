unit fields;

interface

type
  TStock = class
  private
    FCount: Integer;
    const Limit = 10;
    function Total: Integer;
  public
    procedure Recount;
  end;

  TPoint2 = record
    X: Integer;
  end;

  IShape = interface
    procedure Draw;
  end;

  TShape = class(TInterfacedObject, IShape)
  public
    procedure IShape.Draw = Paint;
    procedure Paint;
  end;

implementation

procedure TStock.Recount;
begin
  FCount := 0;
  Total := Total + FCount;
end;

function TStock.Total: Integer;
begin
  // TODO -cKv: TStock.Total default body inserted
  Result := ;
end;

procedure TShape.Paint;
begin
end;

end.
