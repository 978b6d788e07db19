unit Module;

interface

implementation

resourcestring
  SHelloWorld = 'Hello world';
  SGoodBye = 'Good bye';

procedure Greet;
begin
  ShowMessage(SHelloWorld);
  ShowMessage(SGoodBye);
end;

end.
