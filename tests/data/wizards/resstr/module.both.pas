unit Module;

interface

implementation

// START resource string wizard section
const
  SGoodBye = 'Good bye';
// END resource string wizard section

// START resource string wizard section
resourcestring
  SHelloWorld = 'Hello world';
// END resource string wizard section

procedure Greet;
begin
  ShowMessage(SHelloWorld);
  ShowMessage(SGoodBye);
end;

end.
