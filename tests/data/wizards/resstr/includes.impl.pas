unit Includes;

interface

procedure Greet;

implementation

{$I includes_uses.inc}

resourcestring
  SHelloWorld = 'Hello world %d';

procedure Greet;
begin
  Writeln(Format(SHelloWorld, [1]));
end;

end.
