unit Commands;

interface

uses
  Classes;

type
  TEarly = class(TLate)
  end;

  TEarlier = class(TLate)
  end;

  TLate = class
  end;

  TShape = class(TObject)
  private
    FWidth: Integer;
    FHeight: Integer;
    procedure Resize;
  public
    type
      TCorner = class
      public
        procedure Round;
      end;
  public
    procedure Draw;
    function Area: Integer;
    property Width: Integer read FWidth write FWidth;
  end;

  TPoint = record
    X, Y: Integer;
  public
    class operator Add(A, B: TPoint): TPoint;
  end;

procedure Helper;
function Twice(A: Integer): Integer;

implementation

procedure Helper;
begin
end;

function Twice(A: Integer): Integer;
begin
  Result := 2 * A;
end;

procedure TShape.Resize;
begin
  FWidth := FWidth + 1;
end;

procedure TShape.Draw;
begin
end;

function TShape.Area: Integer;
begin
  Result := FWidth * FHeight;
end;

procedure TShape.TCorner.Round;
begin
end;

class operator TPoint.Add(A, B: TPoint): TPoint;
begin
  // TODO -cKv: TPoint.Add default body inserted
end;

end.
