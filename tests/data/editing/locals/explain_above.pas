unit ExplainAbove;

interface

implementation

procedure Check(Count: Integer);
begin
  if Count * 2 > 10 then
    Exit;
  Writeln(⟦Count * 2⟧);
end;

end.
