unit class_sections;

interface

type
  TFoo = class
  private
    FA: Integer;
    FC: Integer;
  public
    procedure Alpha;
    procedure Beta(Sender: TObject);
    procedure Gamma;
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

procedure TFoo.Beta(Sender: TObject);
begin
  // TODO -cKv: TFoo.Beta default body inserted
end;

procedure TFoo.Gamma;
begin
end;

procedure TPub.Run;
begin
end;

function TBase.Foo(A: Integer): Integer;
begin
  Result := A;
end;

end.
