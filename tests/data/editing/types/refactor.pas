unit Refactor;

interface

type
  TFoo = class
  public
    procedure Run(A: Integer; B: string); // entry
  end;

  TPoint2 = record
    X: Integer;
  end;

implementation

procedure TFoo.Run(A: Integer; B: string);
begin
  Writeln(A, B);
end;

end.
