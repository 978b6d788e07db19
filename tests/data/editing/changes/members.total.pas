unit members;

interface

type
  TStoreEvent = procedure(Sender: TObject) of object;

  TStore = class
  private
    { the first one }
    FAlpha: Integer; // alpha
    FTotal: Integer;
    FItems: array of string;
    function GetTotal: Integer;
    procedure SetTotal(const Value: Integer);
    function GetItems(Index: Integer): string;
    procedure SetItems(Index: Integer; const Value: string);
    procedure Recount(A: Integer);
  protected
    procedure Changed; virtual; abstract;
  public
    property Total: Integer read GetTotal write SetTotal;
    property Items[Index: Integer]: string read GetItems write SetItems;
  end;

implementation

function TStore.GetTotal: Integer;
begin
  Result := FTotal;
end;

procedure TStore.SetTotal(const Value: Integer);
begin
  FTotal := Value;
end;

function TStore.GetItems(Index: Integer): string;
begin
  Result := FItems[Index];
end;

procedure TStore.SetItems(Index: Integer; const Value: string);
begin
  FItems[Index] := Value;
end;

procedure TStore.Recount(A: Integer);
begin
  FAlpha := A;
end;

end.
