unit methods;

interface

type
  TCounter = class
  private
    FItems: Integer;
    function GetItem(Index: Integer): Integer;
    function GetTotal: Integer;
    function Size: Integer;
  public
    function Count: Integer;
    procedure Reset;
    property Item[Index: Integer]: Integer read GetItem;
  end;

implementation

function TCounter.GetTotal: Integer;
begin
  Result := FItems * 2;
end;

function TCounter.Size: Integer;
begin
  Result := FItems;
end;

function TCounter.Count: Integer;
begin
  Result := FItems;
end;

function TCounter.GetItem(Index: Integer): Integer;
begin
  Result := Index;
end;

procedure TCounter.Reset;
begin
  if Count > Size then
    FItems := GetTotal - Count;
end;

end.
