unit class_sections;

interface

type
  TFoo = class
  private
    FA: Integer;
    FC: Integer;
    FCount: Integer;
    procedure SetCount(const Value: Integer);
  public
    procedure Alpha;
    procedure Gamma;
    property Count: Integer read FCount write SetCount;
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

procedure TFoo.Alpha;
begin
  Total := FA + 1;
end;

procedure TFoo.Gamma;
begin
end;

procedure TFoo.SetCount(const Value: Integer);
begin
  FCount := Value;
end;

procedure TPub.Run;
begin
end;

function TBase.Foo(A: Integer): Integer;
begin
  Result := A;
end;

end.
