unit Cursor;

interface

uses
  SysUtils;

procedure Greet;

implementation

resourcestring
  SHelloWorld = 'Hello world';

procedure Greet;
begin
  ShowMessage(SHelloWorld);
end;

end.
