unit Detect;

interface

procedure Run;

implementation

procedure Run;
var
  Count: Integer;
  Name: string;
begin
  Count := Compute(Name);
  Report(Count, Name);
end;

end.
