unit Local;

interface

implementation

procedure Greet;
var
  I: Integer;
const
  SHiThere = 'Hi there';
begin
  I := 0;
  ShowMessage(SHiThere);
end;

end.
