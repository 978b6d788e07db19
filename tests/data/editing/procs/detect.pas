unit Detect;

interface

implementation

procedure Run;
var
  Count: Integer;
  Name: string;
begin
  Count := Compute(Name);
end;

end.
