unit Refactor;

interface

type
  TFoo = class
  public
    class function CreateFoo: TFoo;
    procedure Run(A: Integer; B: string); // entry
  end;

  TPoint2 = record
    X: Integer;
  end;

implementation

class function TFoo.CreateFoo: TFoo;
begin
  Result := TFoo.Create;
end;

procedure TFoo.Run(A: Integer; B: string);
begin
  Writeln(A, B);
end;

end.
