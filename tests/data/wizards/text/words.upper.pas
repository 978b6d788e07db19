UNIT Words;

INTERFACE

PROCEDURE Run;

IMPLEMENTATION

PROCEDURE Run;
VAR
  S: STRING;
BEGIN
  S := 'begin END and Or';  { BEGIN end }
  // End of Then
  IF S <> '' THEN
  BEGIN
    S := S + #13;
  END;
END;

END.
