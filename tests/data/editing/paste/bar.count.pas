unit bar;

interface

type
  TBar = class
  private
    FCount: Integer;
    FCount1: Integer;
    function GetCount1: Integer;
    procedure SetCount1(const Value: Integer);
  public
    property Count: Integer read FCount;
    property Count1: Integer read GetCount1 write SetCount1;
  end;

implementation

function TBar.GetCount1: Integer;
begin
  Result := FCount1;
end;

procedure TBar.SetCount1(const Value: Integer);
begin
  FCount1 := Value;
end;

end.
