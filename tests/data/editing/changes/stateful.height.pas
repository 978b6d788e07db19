unit stateful;

interface

type
  TMeter = class
  private
    { the reading }
    FHeight: Integer; // current
    FMark: string;
    function GetHeight: Integer;
    procedure SetHeight(const Value: Integer);
    procedure Reset;
  public
    property Height: Integer read GetHeight write SetHeight;
    property Mark: string read FMark write FMark;
  end;

implementation

function TMeter.GetHeight: Integer;
begin
  Result := FHeight;
end;

procedure TMeter.SetHeight(const Value: Integer);
begin
  FHeight := Value;
end;

procedure TMeter.Reset;
begin
  FLevel := 0;
end;

end.
