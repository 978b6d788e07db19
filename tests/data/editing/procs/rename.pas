unit Rename;

interface

procedure Step1;
procedure Start;
procedure Lonely;

implementation

procedure Step1;
begin
end;

procedure Start;
begin
end;

procedure Lonely;
begin
end;

procedure Run;
begin
  Step1;
  Start; // Start again
end;

end.
