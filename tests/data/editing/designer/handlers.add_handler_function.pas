unit handlers;

interface

uses
  Classes, Controls, Forms, StdCtrls;

type
  TForm1 = class(TForm)
    Button1: TButton;
    procedure Button1Click(Sender: TObject);
    function Find(const Key: string; out Hits: array of Integer): Boolean;
  end;

var
  Form1: TForm1;

implementation

{$R *.dfm}

procedure TForm1.Button1Click(Sender: TObject);
begin
  Button1.Caption := 'Clicked';
end;

function TForm1.Find(const Key: string; out Hits: array of Integer): Boolean;
begin

end;

end.
