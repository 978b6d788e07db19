unit Includes;

interface

procedure Greet;

implementation

{$I includes_uses.inc}

// START resource string wizard section
resourcestring
  SHelloWorld = 'Hello world %d';
// END resource string wizard section

procedure Greet;
begin
  Writeln(Format(SHelloWorld, [1]));
end;

end.
