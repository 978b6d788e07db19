unit existing;

interface

type
  TCounter = class
  private
    FCount: Integer;
    FTotal: Integer;
  public
    function GetCount: Integer;
    property Count: Integer read GetCount write FCount;
  end;

  TNamed = class
  public
    function GetItems(const Name: string): Integer;
  end;

  TIndexed = class
  public
    function GetItems(Index: Integer): Integer;
  end;

implementation

function TCounter.GetCount: Integer;
begin
  Result := FTotal;
end;

function TNamed.GetItems(const Name: string): Integer;
begin
  Result := 0;
end;

function TIndexed.GetItems(Index: Integer): Integer;
begin
  Result := Index;
end;

end.
