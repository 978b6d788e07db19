unit Cursor;

interface

uses
  SysUtils;

procedure Greet;

implementation

procedure Greet;
begin
  ⎀ShowMessage('Hello world');
end;

end.
