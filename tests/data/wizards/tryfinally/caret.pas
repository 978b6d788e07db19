unit Caret;

interface

implementation

procedure Work;
begin
  Prepare;
⟦  Run;
⟧end;

end.
