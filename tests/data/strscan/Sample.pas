unit Sample;

interface

uses
  SysUtils, Classes;

const
  CName = 'constant value';

resourcestring
  SExisting = 'already a resource';

type
  TFoo = class
    procedure Run(const Msg: string);
  end;

implementation

uses
  Dialogs;

procedure TFoo.Run(const Msg: string);
const
  Local = 'local constant';
var
  S: string;
begin
  S := 'Hello world';
  ShowMessage('Hello world');
  ShowMessage(Format('Value %d of %d', [1, 2]));
  Assert(S <> '', 'never empty');
  S := 'tagged'; // do not localize
  S := '%s';
  S := 'a';
  S := 'It''s ' + #$48'ex'#13#10;
  S := 'Größe';
end;

end.
