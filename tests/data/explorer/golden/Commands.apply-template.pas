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
  private
    FClicks: Integer;
  public
    procedure IncrementClicks;
    procedure ResetClicks;
    property Clicks: Integer read FClicks;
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

procedure TLate.IncrementClicks;
begin
  Inc(FClicks);
end;

procedure TLate.ResetClicks;
begin
  FClicks := 0;
end;

end.
