unit Caret;

interface

implementation

procedure Work;
begin
  Prepare;
  try
    Run;
  finally
    ⎀
  end;
end;

end.
