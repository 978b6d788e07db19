unit SelText;

interface

implementation

procedure Run;
begin
  X := Foo⎀Bar + 1;
end;

end.
