unit OneLine;

interface

implementation

procedure Test(P: TObject);
begin
  ⎀with P do Show;
  Hide;
end;

end.
