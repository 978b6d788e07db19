unit RenameScope;

interface

type
  TCounter = class
  private
    FCount: Integer;
  public
    { Adds Step to the count }
    procedure Add(Step: Integer);
    function Total: Integer;
  end;

procedure Run(Items: Integer);

implementation

{ Adds Step to the count }
procedure TCounter.Add(Step: Integer);
var
  Value: Integer;
begin
  Value := Step; // keep Step
  FCount := FCount + Value;
end;

function TCounter.Total: Integer;
var
  Value: Integer;
begin
  Sum := FCount;
  Result := Sum;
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
