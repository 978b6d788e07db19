unit overload;

interface

type
  TCalc = class
  public
    procedure Add(A: Integer); overload; // the integer one
    procedure Add(A: Double); overload;
  end;

implementation

procedure TCalc.Add(A: Integer);
begin
end;

procedure TCalc.Add(A: Double);
begin
  // TODO -cKv: TCalc.Add default body inserted
end;

end.
