unit Target;

interface

uses
  SysUtils;

procedure Existing;

implementation

procedure Existing;
begin
end;

end.
