unit Logging;

interface

uses
  SysUtils;

procedure LogLine(const AText: string);

implementation

procedure LogLine(const AText: string);
begin
end;

end.
