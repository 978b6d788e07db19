unit Explain;

interface

procedure Report(Count: Integer);

implementation

procedure Report(Count: Integer);
begin
  Writeln(Count);
  Writeln(⟦Count * 2⟧ + 1);
end;

end.
