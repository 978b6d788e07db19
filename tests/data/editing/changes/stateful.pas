unit stateful;

interface

type
  TMeter = class
  private
    { the reading }
    FLevel: Integer; // current
    FMark: string;
    function GetLevel: Integer;
    procedure SetLevel(const Value: Integer);
    procedure Reset;
  public
    property Level: Integer read GetLevel write SetLevel;
    property Mark: string read FMark write FMark;
  end;

implementation

function TMeter.GetLevel: Integer;
begin
  Result := FLevel;
end;

procedure TMeter.SetLevel(const Value: Integer);
begin
  FLevel := Value;
end;

procedure TMeter.Reset;
begin
  FLevel := 0;
end;

end.
