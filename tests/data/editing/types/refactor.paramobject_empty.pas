unit Refactor;

interface

type
  TRunParams = class(TObject)
  end;

  TFoo = class
  public
    procedure Run(A: Integer; B: string); // entry
    procedure Stop(RunParams: TRunParams);
  end;

  TPoint2 = record
    X: Integer;
  end;

procedure Tagged([Ref] A: Integer);

implementation

procedure TFoo.Run(A: Integer; B: string);
begin
  Writeln(A, B);
end;

procedure TFoo.Stop(RunParams: TRunParams);
begin
end;

procedure Tagged([Ref] A: Integer);
begin
end;

end.
