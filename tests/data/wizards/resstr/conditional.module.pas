unit Conditional;

interface

implementation

{$ifdef Windows}
uses
  Windows;
{$endif}

// START resource string wizard section
resourcestring
  SHelloWorld = 'Hello world';
// END resource string wizard section

procedure Greet;
begin
  ShowMessage(SHelloWorld);
end;

end.
