unit Shapes;

interface

type
  TShape = class
  private
    FName: string;
  public
    constructor Create(const AName: string);
    function Area: Double; virtual; abstract;
    function Describe: string; overload;
    function Describe(Precision: Integer): string; overload;
    property Name: string read FName;
  end;

  TCircle = class(TShape)
  private
    FRadius: Double;
  public
    constructor Create(ARadius: Double);
    function Area: Double; override;
  end;

  TPoint2 = record
    X, Y: Double;
    function Length: Double;
  end;

function TotalArea(const Shapes: array of TShape): Double;

implementation

constructor TShape.Create(const AName: string);
begin
  inherited Create;
  FName := AName;
end;

function TShape.Describe: string;
begin
  Result := FName;
end;

function TShape.Describe(Precision: Integer): string;
begin
  Result := FName + '/' + IntToStr(Precision);
end;

{ The radius came first; the name was added later. }
constructor TCircle.Create(ARadius: Double; const AName: string);
begin
  inherited Create(AName);
  FRadius := ARadius;
end;

function TCircle.Area: Double;
begin
  Result := Pi * FRadius * FRadius;
end;

procedure TCircle.Scale(Factor: Double);
begin
  FRadius := FRadius * Factor;
end;

function TPoint2.Length: Double;
begin
  Result := Sqrt(X * X + Y * Y);
end;

function TotalArea(const Shapes: array of TShape): Double;
var
  I: Integer;
begin
  Result := 0;
  for I := Low(Shapes) to High(Shapes) do
    Result := Result + Shapes[I].Area;
end;

end.
