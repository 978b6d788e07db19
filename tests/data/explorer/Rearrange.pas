unit Rearrange;

interface

uses
  Classes;

type
  TShapes = class(TObject)
  private
    FCount: Integer;
    FName: string;
    procedure SetName(const Value: string);
  public
    function Area: Double;
    constructor Create;
    procedure Draw(Scale: Integer); overload;
    procedure Draw; overload;
    property Name: string read FName write SetName;
    property Count: Integer read FCount;
  end;

  TOther = class
    procedure Keep;
  end;

implementation

{ TShapes }

procedure TShapes.Draw;
begin
  Draw(1);
end;

function TShapes.Area: Double;
begin
  // no shapes yet
  Result := 0;
end;

procedure TShapes.SetName(const Value: string);
begin
  FName := Value;
end;

constructor TShapes.Create;
begin
  inherited Create;
  FCount := 0;
end;

procedure TShapes.Draw(Scale: Integer);
begin
  Inc(FCount, Scale);
end;

{ TOther }

procedure TOther.Keep;
begin
end;

end.
