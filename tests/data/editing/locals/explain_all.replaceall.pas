unit ExplainAll;

interface

implementation

procedure Fill(Data: TData);
var
  I: Integer;
  Item: Integer;
begin
  I := 0;
  if I = 0 then
  begin
    ⎀Item := Data.Items[I];
    Data.Sum := Item + 1;
    Data.Items[I] := Data.Sum;
    Writeln(Item);
  end;
end;

end.
