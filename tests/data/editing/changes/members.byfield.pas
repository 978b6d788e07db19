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
    function GetItems(Index: Integer): string;
    procedure SetItems(Index: Integer; const Value: string);
    procedure Recount(A: Integer);
  protected
    procedure Changed; virtual; abstract;
  public
    property Count: Integer read GetCount write FCount;
    property Items[Index: Integer]: string read GetItems write SetItems;
  end;

implementation

function TStore.GetCount: Integer;
begin
  Result := FCount;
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
