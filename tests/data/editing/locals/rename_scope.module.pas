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
  Sum: Integer;
begin
  Sum := Step; // keep Step
  FCount := FCount + Sum;
end;

function TCounter.Total: Integer;
var
  Sum: Integer;
begin
  Sum := FCount;
  Result := Sum;
end;

procedure Run(Items: Integer);
var
  Sum: Integer;

  procedure Inner;
  begin
    Sum := Items;
  end;

begin
  Sum := 0;
  Inner;
end;

end.
