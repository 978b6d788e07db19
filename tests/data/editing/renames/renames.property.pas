unit renames;

interface

type
  TFoo = class
  private
    FSize: Integer; // items
    function GetSize: Integer;
    procedure SetSize(const Value: Integer);
  public
    procedure Clear;
    procedure Method1;
    property Size: Integer read GetSize write SetSize;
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

procedure TFoo.Clear;
begin
  FSize := 0;
  Method1;
end;

function TFoo.GetSize: Integer;
begin
  Result := FSize;
end;

procedure TFoo.Method1;
begin
  Size := Size + 1;
  Clear;
end;

procedure TFoo.SetSize(const Value: Integer);
begin
  FSize := Value;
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
  WriteLn(F.Size);
end;

end.
