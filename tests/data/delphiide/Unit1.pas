unit Unit1;

interface

uses
  Vcl.Forms;

type
  TForm1 = class(TForm)
  private
    FCount: Integer;
  end;

var
  Form1: TForm1;

implementation

{$R *.dfm}

end.
