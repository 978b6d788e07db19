unit Shapes;

{ A sample unit whose tree dump is compared with Shapes.dump. }

interface

uses
  System.SysUtils, System.Classes, System.Generics.Collections;

const
  MaxShapes = 100;
  DefaultName = 'Shape';

resourcestring
  SNoShape = 'No shape';

type
  TShapeKind = (skCircle, skSquare, skTriangle);
  TShapeKinds = set of TShapeKind;
  TPercent = 0..100;
  TPointArray = array of TPoint;

  TShapeEvent = procedure(Sender: TObject; Kind: TShapeKind) of object;
  TShapeFunc = reference to function(const Value: Integer): Boolean;

  IDrawable = interface
    ['{6B3C7D0E-1F2A-4B5C-8D9E-0A1B2C3D4E5F}']
    procedure Draw;
    function GetBounds: TRect;
  end;

  [ComponentPlatforms(pidWin32)]
  TShape = class abstract(TInterfacedObject, IDrawable)
  strict private
    FName: string;
    FOnChange: TShapeEvent;
  private
    type
      TVertex = record
        X, Y: Double;
      end;
    var
      FVertices: TArray<TVertex>;
  protected
    procedure Changed; virtual;
    function GetArea: Double; virtual; abstract;
  public
    constructor Create(const AName: string); overload;
    destructor Destroy; override;
    class function Kind: TShapeKind; virtual;
    procedure Draw;
    function GetBounds: TRect;
    property Name: string read FName write FName;
    property Area: Double read GetArea;
    property OnChange: TShapeEvent read FOnChange write FOnChange;
  end;

  TCircle = class(TShape)
  private
    FRadius: Double;
  protected
    function GetArea: Double; override;
  public
    class operator Equal(const A, B: TCircle): Boolean;
    property Radius: Double read FRadius write FRadius;
  end;

  TShapeList<T: TShape> = class(TObjectList<T>)
  public
    function Total: Double;
  end;

  TShapeHelper = class helper for TShape
    function Describe: string;
  end;

  TSize2D = record
    Width, Height: Integer;
    function Area: Integer; inline;
    case Boolean of
      True: (Packed: Int64);
      False: (Lo, Hi: Integer);
  end;

{$REGION 'Routines'}
function MakeShape(Kind: TShapeKind): TShape;
procedure FreeShapes(var List: TList<TShape>); deprecated 'Use the list''s Free';
{$ENDREGION}

var
  ShapeCount: Integer = 0;

implementation

uses
  System.Math;

{ TShape }

constructor TShape.Create(const AName: string);
begin
  inherited Create;
  FName := AName;
end;

destructor TShape.Destroy;
begin
  inherited;
end;

procedure TShape.Changed;
begin
  if Assigned(FOnChange) then
    FOnChange(Self, Kind);
end;

class function TShape.Kind: TShapeKind;
begin
  Result := skCircle;
end;

procedure TShape.Draw;
var
  I: Integer;
begin
  for I := 0 to High(FVertices) do
    case I of
      0: ;
    else
      begin
      end;
    end;
end;

function TShape.GetBounds: TRect;
begin
  Result := TRect.Empty;
end;

{ TCircle }

function TCircle.GetArea: Double;
const
  Factor = 1.0;
begin
  Result := Pi * Sqr(FRadius) * Factor;
end;

class operator TCircle.Equal(const A, B: TCircle): Boolean;
begin
  Result := SameValue(A.FRadius, B.FRadius);
end;

function TShapeList<T>.Total: Double;
var
  S: T;
begin
  Result := 0;
  for S in Self do
    Result := Result + S.Area;
end;

function TShapeHelper.Describe: string;
begin
  Result := Format('%s (%n)', [Name, Area]);
end;

function TSize2D.Area: Integer;
begin
  Result := Width * Height;
end;

function MakeShape(Kind: TShapeKind): TShape;

  function NewCircle: TShape;
  begin
    Result := TCircle.Create(DefaultName);
  end;

begin
  case Kind of
    skCircle: Result := NewCircle;
  else
    Result := nil;
  end;
end;

procedure FreeShapes(var List: TList<TShape>);
var
  Shape: TShape;
begin
  for Shape in List do
    Shape.Free;
  FreeAndNil(List);
end;

procedure Orphan;
begin
  asm
    nop
  end;
end;

initialization
  ShapeCount := 0;
finalization
  ShapeCount := -1;
end.
