unit Second;

interface

implementation

// START resource string wizard section
const
  SLimit = 'limit';
  SUpperBound = 'Upper bound';
// END resource string wizard section

// START resource string wizard section
resourcestring
  SHelloWorld = 'Hello world';
  SWelcomeBack = 'Welcome back';
// END resource string wizard section

procedure Greet;
begin
  ShowMessage(SHelloWorld);
  ShowMessage(SWelcomeBack);
  Check(SLimit, SUpperBound);
end;

end.
