Unit Words;

Interface

Procedure Run;

Implementation

Procedure Run;
Var
  S: String;
Begin
  S := 'begin END and Or';  { BEGIN end }
  // End of Then
  If S <> '' Then
  Begin
    S := S + #13;
  End;
End;

End.
