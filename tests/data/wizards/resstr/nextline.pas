unit NextLine;

interface

implementation

procedure Greet;
begin⎀
  ShowMessage('Hello world');
end;

end.
