unit props;

interface

type
  TGauge = class
  private
    FLevel: Integer;
    FName: string;
    function GetLevel: Integer;
    procedure SetLevel(const Value: Integer);
    function GetWidth: Integer;
  public
    procedure Show;
    property Level: Integer read GetLevel write SetLevel;
    property Name: string read FName write FName;
    property Width: Integer read GetWidth;
  end;

implementation

function TGauge.GetLevel: Integer;
begin
  Result := FLevel;
end;

procedure TGauge.SetLevel(const Value: Integer);
begin
  FLevel := Value;
end;

function TGauge.GetWidth: Integer;
begin
  Result := 3;
end;

procedure TGauge.Show;
begin
  Writeln(Level, Name, Width);
end;

end.
