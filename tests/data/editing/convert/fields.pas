unit fields;

interface

type
  TStock = class
  private
    FCount: Integer;
    Total: Integer; // running sum
    const Limit = 10;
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

procedure TShape.Paint;
begin
end;

end.
