unit Module;

interface

implementation

procedure Greet;
begin
  ShowMessage('Hello world');
  ShowMessage('Good bye');
end;

end.
