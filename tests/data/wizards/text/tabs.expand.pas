unit Tabs;

interface

implementation

procedure Run;
begin
  Run;	// call
    Run;
  Run;
end;

end.
