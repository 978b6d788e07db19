unit Refactor;

interface

type
  TFoo = class
  public
    class function CreateFoo: TFoo;
    procedure Run(A: Integer; B: string); // entry
    procedure Stop;
  end;

  TPoint2 = record
    X: Integer;
  end;

procedure Tagged([Ref] A: Integer);

implementation

class function TFoo.CreateFoo: TFoo;
begin
  Result := TFoo.Create;
end;

procedure TFoo.Run(A: Integer; B: string);
begin
  Writeln(A, B);
end;

procedure TFoo.Stop;
begin
end;

procedure Tagged([Ref] A: Integer);
begin
end;

end.
