unit Local;

interface

implementation

resourcestring
  SHiThere = 'Hi there';

procedure Greet;
var
  I: Integer;
begin
  I := 0;
  ShowMessage(SHiThere);
end;

end.
