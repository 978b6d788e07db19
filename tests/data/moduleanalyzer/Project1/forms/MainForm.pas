unit MainForm;

interface

uses
  Forms;

type
  TMainWindow = class(TForm)
  end;

var
  MainWindow: TMainWindow;

implementation

{$R *.dfm}

end.
