unit Alpha;

interface

procedure Greet;

implementation

procedure Greet;
begin
  WriteLn('Hello world');
  WriteLn('Hello world');
  WriteLn('Goodbye now');
end;

end.
