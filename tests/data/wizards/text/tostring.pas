unit ToStr;

interface

implementation

const
  Code =
⟦'
  if A then
    B := 'x';⟧

end.
