unit Local;

interface

implementation

procedure Greet;
var
  I: Integer;
begin
  I := 0;
  ShowMessage(⎀'Hi there');
end;

end.
