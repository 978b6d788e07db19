unit NoClass;

interface

uses
  Classes;
⎀
procedure Hello;

implementation

procedure Hello;
begin
end;

end.
