unit stateful;

interface

type
  TMeter = class
  private
    FMark: string;
  class var
    { the reading }
    FLevel: Integer; // current
    class function GetLevel: Integer; static;
    class procedure SetLevel(const Value: Integer); static;
    procedure Reset;
  public
    class property Level: Integer read GetLevel write SetLevel;
    property Mark: string read FMark write FMark;
  end;

implementation

class function TMeter.GetLevel: Integer;
begin
  Result := FLevel;
end;

class procedure TMeter.SetLevel(const Value: Integer);
begin
  FLevel := Value;
end;

procedure TMeter.Reset;
begin
  FLevel := 0;
end;

end.
