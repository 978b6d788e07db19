unit stateful;

interface

type
  TMeter = class
  private
    { the reading }
    FLevel: Integer; // current
    function GetLevel: Integer;
    function GetMark: string;
    procedure SetLevel(const Value: Integer);
    procedure Reset;
    procedure SetMark(Value: string);
  public
    property Level: Integer read GetLevel write SetLevel;
    property Mark: string read GetMark write SetMark;
  end;

implementation

function TMeter.GetLevel: Integer;
begin
  Result := FLevel;
end;

function TMeter.GetMark: string;
begin
  // TODO -cKv: TMeter.GetMark default body inserted
  Result := ;
end;

procedure TMeter.SetLevel(const Value: Integer);
begin
  FLevel := Value;
end;

procedure TMeter.Reset;
begin
  FLevel := 0;
end;

procedure TMeter.SetMark(Value: string);
begin
  // TODO -cKv: TMeter.SetMark default body inserted
end;

end.
