unit ExplainInline;

interface

implementation

procedure Show(Count: Integer);
begin
  Writeln(Count);
    ⎀var Doubled := Count * 2;
  Writeln(Count,
    Doubled);
end;

end.
