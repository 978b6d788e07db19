unit retype;

interface

type
  TCountEvent = function(Sender: TObject): Integer of object;

  TCounter = class(TObject)
  private
    { the count }
    FCount: Int64; // items
    FName: string;
    FOnCount: TCountEvent;
    function GetCount: Int64;
    procedure SetCount(const Value: Int64);
    function Total: Integer; virtual;
    procedure Reset;
  public
    property Count: Int64 read GetCount write SetCount;
    property Name: string read FName write FName;
  published
    property OnCount: TCountEvent read FOnCount write FOnCount;
  end;

  TGauge = class(TCounter)
  end;

  EGauge = class(Exception);

implementation

function TCounter.GetCount: Int64;
begin
  Result := FCount;
end;

procedure TCounter.SetCount(const Value: Int64);
begin
  FCount := Value;
end;

function TCounter.Total: Integer;
begin
  Result := FCount;
end;

procedure TCounter.Reset;
begin
  FCount := 0;
end;

function TCounter.Measure: Integer;
begin
  Result := 1;
end;

end.
