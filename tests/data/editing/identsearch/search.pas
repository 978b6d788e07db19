unit Search;
{ Hidden }
interface

procedure Foo(Lone: Integer);

implementation

procedure Foo;
begin
  Foo; { Foo } Bar := 'Foo';
  if Bar then Foo;
  Bar := False;
end;

end.
