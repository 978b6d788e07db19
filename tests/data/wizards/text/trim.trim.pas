unit Trim;

interface

implementation


procedure Run;
begin
  Run; // call
end;

end.
