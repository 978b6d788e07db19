unit use;

interface

uses
  SysUtils;

implementation

uses
  Math;

procedure Run;
begin
end;

end.
