unit Second;

interface

implementation

// START resource string wizard section
const
  SLimit = 'limit';
// END resource string wizard section

// START resource string wizard section
resourcestring
  SHelloWorld = 'Hello world';
// END resource string wizard section

procedure Greet;
begin
  ShowMessage(SHelloWorld);
  ShowMessage('Welcome back');
  Check(SLimit, 'Upper bound');
end;

end.
