unit handlers;

interface

uses
  Classes, Controls, Forms, StdCtrls;

type
  TForm1 = class(TForm)
    Button1: TButton;
    procedure Button1Click(Sender: TObject);
    procedure ListChange(var Count: Integer);
  end;

var
  Form1: TForm1;

implementation

{$R *.dfm}

procedure TForm1.Button1Click(Sender: TObject);
begin
  Button1.Caption := 'Clicked';
end;

procedure TForm1.ListChange(var Count: Integer);
begin
  inherited;
  // TODO -cKv: TForm1.ListChange default body inserted
end;

end.
