unit class_sections;

interface

type
  TFoo = class
  private
    FA: Integer;
    FC: Integer;
    function GetItems(Index: Integer): Integer;
  public
    constructor Create;
    procedure Alpha;
    procedure Gamma;
    property Items[Index: Integer]: Integer read GetItems; default;
  end;

  TPub = class
  public
    procedure Run;
  end;

  TEmpty = class
  end;

  IRunner = interface
    procedure Stop;
  end;

  TBase = class
  public
    function Foo(A: Integer): Integer; virtual;
  end;

  TDerived = class(TBase)
  end;

implementation

constructor TFoo.Create;
begin
  inherited Create;
  FList := TList<Integer>.Create;
end;

procedure TFoo.Alpha;
begin
  Total := FA + 1;
end;

procedure TFoo.Gamma;
begin
end;

function TFoo.GetItems(Index: Integer): Integer;
begin
  Result := FList[Index];
end;

procedure TPub.Run;
begin
end;

function TBase.Foo(A: Integer): Integer;
begin
  Result := A;
end;

end.
