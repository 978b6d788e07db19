unit Shapes;

interface

uses
  Classes, SysUtils;

type
  IShape = interface
    procedure Draw(Canvas: TObject);
  end;

  TShape = class(TInterfacedObject)
  private
    FName: string;
    FSize: Integer;
    function GetArea: Integer;
  public
    constructor Create(const AName: string);
    procedure Zeta;
    procedure Alpha;
    procedure Describe(Lines: TStrings);
    property Area: Integer read GetArea;
    property Name: string read FName write FName;
  end;

  TCircle = class(TShape)
  public
    procedure Draw(Canvas: TObject);
  end;

function Count(Items: TStrings): Integer;

implementation

function Count(Items: TStrings): Integer;
var
  Title: string;
begin
  Title := 'Items';
  Result := Items.Count;
end;

constructor TShape.Create(const AName: string);
begin
  inherited Create;
  FName := AName;
end;

function TShape.GetArea: Integer;
begin
  Result := FSize * FSize;
end;

procedure TShape.Zeta;
begin
end;

procedure TShape.Alpha;
begin
end;

procedure TShape.Describe(Lines: TStrings);
var
  Total: Integer;
begin
  Total := GetArea;
  Lines.Add(FName);
  Lines.Add(IntToStr(Total));
  with Lines do
  begin
    Add('end');
  end;
end;

procedure TCircle.Draw(Canvas: TObject);
begin
end;

end.
