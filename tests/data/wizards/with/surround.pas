unit Surround;

interface

type
  TFoo = class
    A, B: Integer;
  end;

implementation

procedure Test(Foo: TFoo);
begin
  if Foo <> nil then
  begin
    ⎀with Foo do
    begin
      A := 1;
      B := 2;
    end;
  end;
end;

end.
