unit Includes;

interface

procedure Greet;

implementation

{$I includes_uses.inc}

procedure Greet;
begin
  ⎀Writeln(Format('Hello world %d', [1]));
end;

end.
