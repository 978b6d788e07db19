unit fields;

interface

type
  TStock = class
  private
    FCount: Integer;
    Total: Integer; // running sum
    const Limit = 10;
    function GetCount: Integer;
    procedure SetCount(const Value: Integer);
  public
    procedure Recount;
    property Count: Integer read GetCount write SetCount;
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

function TStock.GetCount: Integer;
begin
  Result := FCount;
end;

procedure TStock.Recount;
begin
  FCount := 0;
  Total := Total + FCount;
end;

procedure TStock.SetCount(const Value: Integer);
begin
  FCount := Value;
end;

procedure TShape.Paint;
begin
end;

end.
