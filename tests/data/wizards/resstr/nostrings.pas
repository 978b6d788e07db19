unit NoStrings;

interface

implementation

procedure Count;
var
  I: Integer;
begin
  I := 1;
end;

end.
