unit Cursor;

interface

uses
  SysUtils;

procedure Greet;

implementation

uses
  Strings;

procedure Greet;
begin
  ShowMessage(SHelloWorld);
end;

end.
