unit Surround;

interface

type
  TFoo = class
    A, B: Integer;
  end;

implementation

procedure Test(Foo: TFoo);
var
  Value: TFoo;
begin
  if Foo <> nil then
  begin
  //⎀TODO: with start
  begin
    Value := Foo;
    A := 1;
    B := 2;
  end;
  // TODO: with end
  end;
end;

end.
