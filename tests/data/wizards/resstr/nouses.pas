unit NoUses;

interface

procedure Greet;

implementation

procedure Greet;
begin
  ShowMessage('Hello world')⎀;
end;

end.
