unit methods;

interface

type
  TCounter = class
  private
    FItems: Integer;
    function GetTotal: Integer;
    function Size: Integer;
  public
    function Item(Index: Integer): Integer;
    procedure Reset;
  end;

function Count: Integer;

implementation

function Count: Integer;
begin
  Result := FItems;
end;

function TCounter.GetTotal: Integer;
begin
  Result := FItems * 2;
end;

function TCounter.Size: Integer;
begin
  Result := FItems;
end;

function TCounter.Item(Index: Integer): Integer;
begin
  Result := Index;
end;

procedure TCounter.Reset;
begin
  if Count > Size then
    FItems := GetTotal - Count;
end;

end.
