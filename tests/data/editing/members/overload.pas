unit overload;

interface

type
  TCalc = class
  public
    procedure Add(A: Integer); // the integer one
  end;

implementation

procedure TCalc.Add(A: Integer);
begin
end;

end.
