program Project1;

uses
  Forms,
  MainForm in 'forms\MainForm.pas' {MainWindow},
  Utils;

{$R *.res}

begin
  Application.Initialize;
  Application.CreateForm(TMainWindow, MainWindow);
  Application.Run;
end.
