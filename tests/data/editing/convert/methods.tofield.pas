unit methods;

interface

type
  TCounter = class
  private
    FItems: Integer;
    GetTotal: Integer;
    function Size: Integer;
  public
    function Count: Integer;
    function Item(Index: Integer): Integer;
    procedure Reset;
  end;

implementation

function TCounter.Size: Integer;
begin
  Result := FItems;
end;

function TCounter.Count: Integer;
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
