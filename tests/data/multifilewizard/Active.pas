unit Active;

interface

implementation

initialization
  WriteLn('Active unit text');
end.
