unit Local;

interface

implementation

procedure Greet;
const
  SHiThere = 'Hi there';
var
  I: Integer;
begin
  I := 0;
  ShowMessage(SHiThere);
end;

end.
