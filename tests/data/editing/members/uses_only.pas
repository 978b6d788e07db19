unit UsesOnly;

interface

uses
  Classes;

procedure Run;

implementation

procedure Run;
begin
end;

end.
