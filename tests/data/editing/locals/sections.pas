unit Sections;

interface

procedure Run(A: Integer);

implementation

procedure Run(A: Integer);
var
  Count, Total: Integer;
  Name: string;
begin
  Count := A;
end;

procedure Bare;
begin
end;

end.
