unit Ops;

interface

type
  TMoney = record
    Amount: Integer;
    class operator Equal(const A, B: TMoney): Boolean;
    class operator Implicit(Value: Integer): TMoney; overload;
  public
    class operator Implicit(A: TMoney): TMoney; overload;
  end;

implementation

class operator TMoney.Equal(const A, B: TMoney): Boolean;
begin
  Result := A.Amount = B.Amount;
end;

class operator TMoney.Implicit(Value: Integer): TMoney;
begin
  Result.Amount := Value;
end;

class operator TMoney.Implicit(A: TMoney): TMoney;
begin
  // TODO -cKv: TMoney.Implicit default body inserted
end;

end.
