program Tool;

uses
  SysUtils;

begin
end.
