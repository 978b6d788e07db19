unit NoStrings;

interface

implementation

procedure Run;
begin
  Inc(Counter);
end;

end.
