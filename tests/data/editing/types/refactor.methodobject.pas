unit Refactor;

interface

type
  TFoo = class
  public
    procedure Run(A: Integer; B: string); // entry
    procedure Stop;
  end;

  TPoint2 = record
    X: Integer;
  end;

procedure Tagged([Ref] A: Integer);

implementation

type
  TFooRun = class(TObject)
  private
    FOwner: TFoo;
  public
    constructor Create(Owner: TFoo);
    procedure Run(A: Integer; B: string);
  end;

procedure TFoo.Run(A: Integer; B: string);
  var
  Instance: TFooRun;
begin
  Instance := TFooRun.Create(Self);
  try
    Instance.Run(A, B);
  finally
    Instance.Free;
  end;
  EXIT;
  // TODO:
  Writeln(A, B);
end;

procedure TFoo.Stop;
begin
end;

procedure Tagged([Ref] A: Integer);
begin
end;

constructor TFooRun.Create(Owner: TFoo);
begin
  inherited Create;
  FOwner := Owner;
end;

procedure TFooRun.Run(A: Integer; B: string);
begin
  Writeln(A, B);
end;

end.
