unit Update;

interface

implementation

procedure Fill(List: TStrings);
begin
  List.BeginUpdate;

⟦  List.Add('a');
  List.Add('b');
⟧end;

end.
