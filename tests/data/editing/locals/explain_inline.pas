unit ExplainInline;

interface

implementation

procedure Show(Count: Integer);
begin
  Writeln(Count);
  Writeln(Count,
    ⟦Count * 2⟧);
end;

end.
