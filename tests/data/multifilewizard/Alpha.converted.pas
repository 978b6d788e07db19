unit Alpha;

interface

procedure Greet;

implementation

// START resource string wizard section
resourcestring
  SHelloWorld = 'Hello world';
  SGoodbyeNow = 'Goodbye now';
// END resource string wizard section

procedure Greet;
begin
  WriteLn(SHelloWorld);
  WriteLn(SHelloWorld);
  WriteLn(SGoodbyeNow);
end;

end.
