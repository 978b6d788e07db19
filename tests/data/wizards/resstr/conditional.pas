unit Conditional;

interface

implementation

{$ifdef Windows}
uses
  Windows;
{$endif}

procedure Greet;
begin
  ⎀ShowMessage('Hello world');
end;

end.
