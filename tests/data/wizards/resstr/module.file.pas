unit Module;

interface

implementation

uses
  Strings;

procedure Greet;
begin
  ShowMessage(SHelloWorld);
  ShowMessage(SGoodBye);
end;

end.
