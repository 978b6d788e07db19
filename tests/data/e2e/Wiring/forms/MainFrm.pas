unit MainFrm;

interface

uses
  Classes, Forms, StdCtrls, ActnList;

type
  TMainWindow = class(TForm)
    OKButton: TButton;
    CancelButton: TButton;
    Actions: TActionList;
    SaveAction: TAction;
    procedure FormShow(Sender: TObject);
  end;

var
  MainWindow: TMainWindow;

implementation

{$R *.dfm}

procedure TMainWindow.FormShow(Sender: TObject);
begin
end;

end.
