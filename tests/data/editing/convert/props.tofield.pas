unit props;

interface

type
  TGauge = class
  private
    FLevel: Integer;
    FName: string;
    Width: Integer;
    function GetLevel: Integer;
    procedure SetLevel(const Value: Integer);
  public
    procedure Show;
    property Level: Integer read GetLevel write SetLevel;
    property Name: string read FName write FName;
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

procedure TGauge.Show;
begin
  Writeln(Level, Name, Width);
end;

end.
