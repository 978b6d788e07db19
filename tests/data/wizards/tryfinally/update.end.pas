unit Update;

interface

implementation

procedure Fill(List: TStrings);
begin
  List.BeginUpdate;

  try
    ⎀List.Add('a');
    List.Add('b');
  finally
    List.EndUpdate;
  end;
end;

end.
