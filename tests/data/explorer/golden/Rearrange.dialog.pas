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
    constructor Create;
    function Area: Double;
    procedure Draw; overload;
    procedure Draw(Scale: Integer); overload;
    property Count: Integer read FCount;
    property Name: string read FName write SetName;
  end;

  TOther = class
    procedure Keep;
  end;

implementation

{ TShapes }

procedure TShapes.SetName(const Value: string);
begin
  FName := Value;
end;

constructor TShapes.Create;
begin
  inherited Create;
  FCount := 0;
end;

function TShapes.Area: Double;
begin
  // no shapes yet
  Result := 0;
end;

procedure TShapes.Draw;
begin
  Draw(1);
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
