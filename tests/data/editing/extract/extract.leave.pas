unit Extract;

interface

type
  TFoo = class
  private
    FCount: Integer;
    procedure NewMethod(out T: Integer; A: Integer);
  public
    function First(A: Integer): Integer;
    procedure Second;
  end;

  TBox = class
  private
    FList: array of Integer;
  public
    function Get(Index: Integer): Integer;
  end;

  TOld = object
    procedure Run(X: Integer);
  end;

implementation

function TFoo.First(A: Integer): Integer;
var
  I, T: Integer;
begin
  I := A;
  T := A * 2;
  NewMethod(T, A);
  I := I + T;
  Result := I;
end;

procedure TFoo.NewMethod(out T: Integer; A: Integer);
begin
  T := A * 2;
end;

procedure TFoo.Second;
begin
  FCount := 0;
end;

procedure Helper(X: Integer);
var
  Y: Integer;
begin
  Y := X + 1;
  Writeln(Y);
end;

function TBox.Get(Index: Integer): Integer;
begin
  Result := FList[Index] * 2;
end;

procedure TOld.Run(X: Integer);
begin
  Writeln(X * 2);
end;

end.
