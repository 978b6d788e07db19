unit Unit1;

{ A small unit to try the Kyx add-in on in kyx-host: put the cursor on a line and press
  Shift+Ctrl+Alt+D (Duplicate Lines), then Ctrl+Alt+Z (undo the last Kyx command). }

interface

uses
  SysUtils, Classes;

type
  TShape = class
  private
    FName: string;
    FColor: Integer;
  protected
    function GetArea: Double; virtual; abstract;
  public
    constructor Create(const AName: string);
    procedure Describe(Lines: TStrings);
    property Name: string read FName write FName;
    property Color: Integer read FColor write FColor;
    property Area: Double read GetArea;
  end;

  TCircle = class(TShape)
  private
    FRadius: Double;
  protected
    function GetArea: Double; override;
  public
    constructor Create(ARadius: Double);
    property Radius: Double read FRadius write FRadius;
  end;

  TRectangle = class(TShape)
  private
    FWidth: Double;
    FHeight: Double;
  protected
    function GetArea: Double; override;
  public
    constructor Create(AWidth, AHeight: Double);
  end;

function TotalArea(const Shapes: array of TShape): Double;

implementation

{ TShape }

constructor TShape.Create(const AName: string);
begin
  inherited Create;
  FName := AName;
end;

procedure TShape.Describe(Lines: TStrings);
begin
  Lines.Add(Format('%s: %.2f', [FName, Area]));
end;

{ TCircle }

constructor TCircle.Create(ARadius: Double);
begin
  inherited Create('Circle');
  FRadius := ARadius;
end;

function TCircle.GetArea: Double;
begin
  Result := Pi * FRadius * FRadius;
end;

{ TRectangle }

constructor TRectangle.Create(AWidth, AHeight: Double);
begin
  inherited Create('Rectangle');
  FWidth := AWidth;
  FHeight := AHeight;
end;

function TRectangle.GetArea: Double;
begin
  Result := FWidth * FHeight;
end;

function TotalArea(const Shapes: array of TShape): Double;
var
  Shape: TShape;
begin
  Result := 0;
  for Shape in Shapes do
    Result := Result + Shape.Area;
end;

end.
