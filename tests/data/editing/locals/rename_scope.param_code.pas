unit RenameScope;

interface

type
  TCounter = class
  private
    FCount: Integer;
  public
    { Adds Step to the count }
    procedure Add(Amount: Integer);
    function Total: Integer;
  end;

procedure Run(Items: Integer);

implementation

{ Adds Step to the count }
procedure TCounter.Add(Amount: Integer);
var
  Value: Integer;
begin
  Value := Amount; // keep Step
  FCount := FCount + Value;
end;

function TCounter.Total: Integer;
var
  Value: Integer;
begin
  Value := FCount;
  Result := Value;
end;

procedure Run(Items: Integer);
var
  Value: Integer;

  procedure Inner;
  begin
    Value := Items;
  end;

begin
  Value := 0;
  Inner;
end;

end.
