unit methods;

interface

type
  TCounter = class
  private
    FItems: Integer;
    function GetTotal: Integer;
    function GetSize: Integer;
  public
    function Count: Integer;
    function Item(Index: Integer): Integer;
    procedure Reset;
    property Size: Integer read GetSize;
  end;

implementation

function TCounter.GetTotal: Integer;
begin
  Result := FItems * 2;
end;

function TCounter.GetSize: Integer;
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
