unit Explain;

interface

procedure Report(Count: Integer);

implementation

procedure Report(Count: Integer);
var
  Value: Integer;
begin
  Writeln(Count);
  ⎀Value := Count * 2;
  Writeln(Value + 1);
end;

end.
