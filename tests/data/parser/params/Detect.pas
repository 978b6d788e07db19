unit Detect;

interface

uses
  Classes;

type
  TItem = class
  end;

  TBag = class
  private
    function GetObject(Index: Integer): TItem;
  public
    property Objects[Index: Integer]: TItem read GetObject; default;
  end;

  TFoo = class
  private
    FName: string;
    function GetItem(Index: Integer): TItem;
  public
    procedure Run(List: TStringList; Bag: TBag; var N: Integer; const sTitle: string);
    property Items[Index: Integer]: TItem read GetItem;
    property Name: string read FName;
  end;

implementation

function TBag.GetObject(Index: Integer): TItem;
begin
  Result := nil;
end;

function TFoo.GetItem(Index: Integer): TItem;
begin
  Result := nil;
end;

procedure TFoo.Run(List: TStringList; Bag: TBag; var N: Integer; const sTitle: string);
const
  Limit = 10;
  Pi2: Double = 6.28;
resourcestring
  SHello = 'Hello';
var
  I, J: Integer;
  Total: Currency;

  function Twice(X: Integer): Integer;
  var
    Inner: Boolean;
  begin
    Result := X * 2;
  end;

  procedure Nothing;
  begin
  end;

begin
  Total := Twice(I) + J;
  Foo(I, 'x', 3.5, True, Limit, SHello, Bag[I], Items[J]);
  for I := 0 to List.Count - 1 do
    N := N mod 7;
end;

end.
