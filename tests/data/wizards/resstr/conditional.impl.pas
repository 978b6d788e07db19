unit Conditional;

interface

implementation

{$ifdef Windows}
uses
  Windows;
{$endif}

resourcestring
  SHelloWorld = 'Hello world';

procedure Greet;
begin
  ShowMessage(SHelloWorld);
end;

end.
