unit recidioms;
// records and objects with methods and visibility sections, a nested record, a variant part,
// pointers to records, generic lists of a class, an implementation under a conditional and an
// include file under a conditional
interface

uses
  fgl;

type
  PSpan = ^TSpan;
  TSpan = record
  private
    FStart: Integer;
    FLength: Integer;
  public
    Tag: Word;
    function Stop: Integer;
    procedure Clear;
  end;

  PCell = ^TCell;
  TCell = packed record
    Flags: Byte;
    case Kind: Byte of
      0: (Whole: Int64);
      1: (Lo, Hi: Integer);
      2: (Inner: record
            Left, Right: Word;
          end);
  end;

  TOuter = record
  type
    TInner = record
      A, B: Byte;
    end;
  var
    First: TInner;
    Count: Integer;
  end;

  TCounter = object
  private
    FCount: Integer;
    FStep: Integer;
  public
    procedure Init(AStep: Integer);
    function Next: Integer;
  end;

  TShape = class
  private
    FSpan: TSpan;
    FCell: PCell;
    FName: string;
  public
    constructor Create(const AName: string);
    function Area: Integer; virtual;
    procedure Reset;
    property Name: string read FName;
  end;

  TShapeList = TFPGObjectList<TShape>;

  TDrawing = class
  private
    FShapes: TShapeList;
    FSpans: TFPGList<PSpan>;
  public
    constructor Create;
    destructor Destroy; override;
    procedure Add(AShape: TShape);
    function Total: Integer;
  end;

implementation

{$ifdef KYX_EXTRA}
{$i recextra.inc}
{$endif}

function TSpan.Stop: Integer;
begin
  Result := FStart + FLength;
end;

procedure TSpan.Clear;
begin
  FStart := 0;
  FLength := 0;
end;

procedure TCounter.Init(AStep: Integer);
begin
  FCount := 0;
  FStep := AStep;
end;

function TCounter.Next: Integer;
begin
  Inc(FCount, FStep);
  Result := FCount;
end;

constructor TShape.Create(const AName: string);
begin
  inherited Create;
  FName := AName;
end;

{$ifdef KYX_WIDE}
function TShape.Area: Integer;
begin
  Result := FSpan.Stop * 2;
end;
{$else}
function TShape.Area: Integer;
begin
  Result := FSpan.Stop;
end;
{$endif}

procedure TShape.Reset;
var
  p: PSpan;
begin
  p := @FSpan;
  p^.Clear;
  if FCell <> nil then
    FCell^.Flags := 0;
end;

constructor TDrawing.Create;
begin
  inherited Create;
  FShapes := TShapeList.Create(True);
  FSpans := TFPGList<PSpan>.Create;
end;

destructor TDrawing.Destroy;
begin
  FSpans.Free;
  FShapes.Free;
  inherited Destroy;
end;

procedure TDrawing.Add(AShape: TShape);
begin
  FShapes.Add(AShape);
  FSpans.Add(@AShape.FSpan);
end;

function TDrawing.Total: Integer;
var
  s: TShape;
begin
  Result := 0;
  for s in FShapes do
    Inc(Result, s.Area);
end;

end.
