unit NoUses;

interface

resourcestring
  SHelloWorld = 'Hello world';

procedure Greet;

implementation

procedure Greet;
begin
  ShowMessage(SHelloWorld);
end;

end.
