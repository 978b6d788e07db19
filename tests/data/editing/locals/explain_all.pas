unit ExplainAll;

interface

implementation

procedure Fill(Data: TData);
var
  I: Integer;
begin
  I := 0;
  if I = 0 then
  begin
    Data.Sum := ⟦Data.Items[I]⟧ + 1;
    Data.Items[I] := Data.Sum;
    Writeln(Data.Items[I]);
  end;
end;

end.
