unit use;

interface

uses
  SysUtils, Classes, Contnrs;

implementation

uses
  Math;

procedure Run;
begin
end;

end.
