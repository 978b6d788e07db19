unit props;

interface

type
  TGauge = class
  private
    FName: string;
    function GetWidth: Integer;
  public
    function Level: Integer;
    procedure Show;
    property Name: string read FName write FName;
    property Width: Integer read GetWidth;
  end;

implementation

function TGauge.Level: Integer;
begin
  Result := FLevel;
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
