program Wiring;

uses
  Forms,
  MainFrm in 'forms\MainFrm.pas' {MainWindow},
  Shapes in 'lib\Shapes.pas',
  Texts in 'lib\Texts.pas';

{$R *.res}

begin
  Application.Initialize;
  Application.CreateForm(TMainWindow, MainWindow);
  Application.Run;
end.
