unit Module;

interface

implementation

// START resource string wizard section
resourcestring
  SGoodBye = 'Good bye';
// END resource string wizard section

procedure Greet;
begin
  ShowMessage('Hello world'); // do not localize
  ShowMessage(SGoodBye);
end;

end.
