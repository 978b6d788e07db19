unit renames;

interface

type
  TThing = class
  private
    FCount: Integer; // items
    function GetCount: Integer;
    procedure SetCount(const Value: Integer);
  public
    procedure Clear;
    procedure Method1;
    property Count: Integer read GetCount write SetCount;
  end;

  TFooClass = class of TFoo;

  TBar = class(TThing)
  public
    procedure Refresh;
  end;

  TList<T> = class
  public
    procedure Add(const Item: T);
  end;

procedure Show(F: TFoo);

implementation

{ TFoo }

procedure TThing.Clear;
begin
  FCount := 0;
  Method1;
end;

function TThing.GetCount: Integer;
begin
  Result := FCount;
end;

procedure TThing.Method1;
begin
  Count := Count + 1;
  Clear;
end;

procedure TThing.SetCount(const Value: Integer);
begin
  FCount := Value;
end;

{ TBar }

procedure TBar.Refresh;
begin
  Clear;
end;

{ TList<T> }

procedure TList<T>.Add(const Item: T);
begin
end;

procedure Show(F: TFoo);
begin
  WriteLn(F.Count);
end;

end.
