program SampleApp;

{ A small project to try the Kyx add-in on in kyx-host: File, Open Project... opens it, and its
  two units are the project's modules; ShortcutsForm has a text form file (ShortcutsForm.dfm). }

uses
  Forms,
  Unit1 in 'Unit1.pas',
  ShortcutsForm in 'ShortcutsForm.pas' {ShortcutsDemoForm};

{$R *.res}

begin
  Application.Initialize;
  Application.CreateForm(TShortcutsDemoForm, ShortcutsDemoForm);
  Application.Run;
end.
