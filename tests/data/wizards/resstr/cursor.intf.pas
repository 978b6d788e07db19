unit Cursor;

interface

uses
  SysUtils;

resourcestring
  SHelloWorld = 'Hello world';

procedure Greet;

implementation

procedure Greet;
begin
  ShowMessage(SHelloWorld);
end;

end.
