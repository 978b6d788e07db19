unit ShortcutsForm;

{ A small form unit to try the accelerator and action shortcut wizards on in kyx-host: open it,
  then choose "Accelerator Key wizard..." or "Action list Shortcut wizard..." in the Kyx menu.
  Its form (ShortcutsForm.dfm) has two buttons that both mark O, a page control with tab
  sheets and an action list. }

interface

uses
  SysUtils, Classes, Controls, Forms, StdCtrls, ComCtrls, ActnList;

type
  TShortcutsDemoForm = class(TForm)
    OpenButton: TButton;
    OptionsButton: TButton;
    CloseButton: TButton;
    Pages: TPageControl;
    GeneralSheet: TTabSheet;
    NameLabel: TLabel;
    NameEdit: TEdit;
    AdvancedSheet: TTabSheet;
    LevelLabel: TLabel;
    EmptySheet: TTabSheet;
    MainActions: TActionList;
    actSave: TAction;
    actOpen: TAction;
    actHelp: TAction;
    SaveButton: TButton;
    procedure actSaveExecute(Sender: TObject);
  end;

var
  ShortcutsDemoForm: TShortcutsDemoForm;

implementation

{$R *.dfm}

procedure TShortcutsDemoForm.actSaveExecute(Sender: TObject);
begin
  Close;
end;

end.
