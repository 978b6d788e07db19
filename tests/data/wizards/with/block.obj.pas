unit Block;

interface

type
  TFoo = class
    A, B: Integer;
    procedure Show;
  end;

implementation

procedure TFoo.Show;
begin
end;

procedure Test(Foo: TFoo);
var
  Obj: TFoo;
begin
  Foo.A := 0;
  ⎀Obj := Foo;
  A := 1;
  if A > 0 then
  begin
    B := 2;
  end;
  case A of
    1: B := 3;
  else
    B := 4;
  end;
  try
    Show;
  finally
    B := 5;
  end;
  asm
    nop
  end;
  Foo.B := 6;
end;

end.
