unit Broken;

interface

implementation

procedure Run;
begin
  Log('fine text');
  Log('not closed);
end;

end.
