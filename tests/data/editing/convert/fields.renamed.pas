unit fields;

interface

type
  TStock = class
  private
    FCount: Integer;
    FTotal: Integer; // running sum
    const Limit = 10;
  public
    procedure Recount;
    property Total: Integer read FTotal;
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
  FTotal := FTotal + FCount;
end;

procedure TShape.Paint;
begin
end;

end.
