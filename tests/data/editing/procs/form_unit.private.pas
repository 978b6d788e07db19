unit FormUnit;

interface

uses
  Classes, Forms;

type
  TForm1 = class(TForm)
  end;

var
  Form1: TForm1;

implementation

{$R *.dfm}

procedure NewProcedure;
begin
  // TODO -cKv: NewProcedure default body inserted
end;

end.
