unit Repeated;

interface

implementation

procedure Run;
begin
  Log('same text');
  Log('same text');
  Log('same text');
end;

end.
