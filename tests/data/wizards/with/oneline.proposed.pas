unit OneLine;

interface

implementation

procedure Test(P: TObject);
begin
  ⎀ Show;
  Hide;
end;

end.
