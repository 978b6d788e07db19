unit renames;

interface

type
  TFoo = class
  private
    FCount: Integer; // items
    function GetCount: Integer;
    procedure SetCount(const Value: Integer);
  public
    procedure CLEAR;
    procedure Method1;
    property Count: Integer read GetCount write SetCount;
  end;

  TFooClass = class of TFoo;

  TBar = class(TFoo)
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

procedure TFoo.CLEAR;
begin
  FCount := 0;
  Method1;
end;

function TFoo.GetCount: Integer;
begin
  Result := FCount;
end;

procedure TFoo.Method1;
begin
  Count := Count + 1;
  CLEAR;
end;

procedure TFoo.SetCount(const Value: Integer);
begin
  FCount := Value;
end;

{ TBar }

procedure TBar.Refresh;
begin
  CLEAR;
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
