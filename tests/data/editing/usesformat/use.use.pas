unit use;

interface

uses
  SysUtils;

implementation

uses
  Math, Classes, Contnrs;

procedure Run;
begin
end;

end.
