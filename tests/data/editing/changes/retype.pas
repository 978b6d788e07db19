unit retype;

interface

type
  TCountEvent = function(Sender: TObject): Integer of object;

  TCounter = class(TObject)
  private
    { the count }
    FCount: Integer; // items
    FName: string;
    FOnCount: TCountEvent;
    function GetCount: Integer;
    procedure SetCount(const Value: Integer);
    function Total: Integer; virtual;
    procedure Reset;
  public
    property Count: Integer read GetCount write SetCount;
    property Name: string read FName write FName;
  published
    property OnCount: TCountEvent read FOnCount write FOnCount;
  end;

  TGauge = class(TCounter)
  end;

  EGauge = class(Exception);

implementation

function TCounter.GetCount: Integer;
begin
  Result := FCount;
end;

procedure TCounter.SetCount(const Value: Integer);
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
