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

procedure Helper;
function Twice(A: Integer): Integer;

procedure NewProcedure;

implementation

procedure Helper;
begin
end;

function Twice(A: Integer): Integer;
begin
  Result := 2 * A;
end;

procedure NewProcedure;
begin
  // TODO -cKv: NewProcedure default body inserted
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

end.
