unit SelectEntity;

interface

type
  TNotify = procedure(Sender: TObject) of object;

  TOuter = class
  private
    FCount: Integer;
    FOnChange: TNotify;
  public
    type
      TInner = class
        FValue: Integer;
        procedure Bar;
      end;
      TMode = (mdOne, mdTwo);
      THandler = procedure(A: Integer);
      TSize = 0..10;
    procedure Foo(const A: Integer);
    function GetItem(Index: Integer): Integer;
    property Count: Integer read FCount;
    property Items[Index: Integer]: Integer read GetItem; default;
    property OnChange: TNotify read FOnChange write FOnChange;
  end;

  TPoint2 = record
    X, Y: Integer;
  end;

procedure Helper(N: Integer);

implementation

procedure Helper(N: Integer);
begin
end;

procedure Local;
begin
end;

procedure TOuter.Foo(const A: Integer);
begin
end;

function TOuter.GetItem(Index: Integer): Integer;
begin
  Result := Index;
end;

procedure TOuter.TInner.Bar;
begin
end;

end.
