unit Texts;

interface

implementation

procedure Run;
begin
  Log('first message');
  Log('second message');
  Log('third message');
end;

end.
