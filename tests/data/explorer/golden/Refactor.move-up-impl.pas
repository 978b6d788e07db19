unit Refactor;

interface

type
  TColor = (clRed, clGreen);

  IShape = interface
    procedure Draw;
    function Area: Integer;
  end;

  TPoint2 = record
    X: Integer;
    Y: Integer;
    procedure Offset(DX: Integer);
  end;

  TShape = class(TObject)
  private
    FWidth: Integer;
    FHeight: Integer;
    FName: string;
  public
    procedure Draw;
    function Area: Integer;
    property Name: string read FName write FName;
  end;

  TCanvas = class
  public
    procedure Paint;
  end;

procedure Helper;

implementation

procedure Helper;
begin
end;

procedure TPoint2.Offset(DX: Integer);
begin
  X := X + DX;
end;

function TShape.Area: Integer;
begin
  Result := FWidth * FHeight;
end;

procedure TShape.Draw;
begin
end;

procedure TCanvas.Paint;
begin
end;

end.
