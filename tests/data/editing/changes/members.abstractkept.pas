unit members;

interface

type
  TStoreEvent = procedure(Sender: TObject) of object;

  TStore = class
  private
    { the first one }
    FAlpha: Integer; // alpha
    FCount: Integer;
    FItems: array of string;
    function GetCount: Integer;
    procedure SetCount(const Value: Integer);
    function GetItems(Index: Integer): string;
    procedure SetItems(Index: Integer; const Value: string);
    procedure Recount(A: Integer); virtual; abstract;
  protected
    procedure Changed; virtual; abstract;
  public
    property Count: Integer read GetCount write SetCount;
    property Items[Index: Integer]: string read GetItems write SetItems;
  end;

implementation

function TStore.GetCount: Integer;
begin
  Result := FCount;
end;

procedure TStore.SetCount(const Value: Integer);
begin
  FCount := Value;
end;

function TStore.GetItems(Index: Integer): string;
begin
  Result := FItems[Index];
end;

procedure TStore.SetItems(Index: Integer; const Value: string);
begin
  FItems[Index] := Value;
end;

// TODO: Recount
//procedure TStore.Recount(A: Integer);
//begin
//FAlpha := A;
//end;

end.
