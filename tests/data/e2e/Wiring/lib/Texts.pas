unit Texts;

interface

uses
  SysUtils,
  Classes;

type
  TPair = record
    X, Y: Integer;
  end;

procedure Show(const Text: string);

implementation

procedure Show(Text: string);
var
  J: Integer;
  I: Integer;
begin
  I := J;
end;

procedure Run;
begin
  Log('first message');
  Log('second message');
	Log('third message');   
end;

end.
