unit MainFrm;

interface

uses
  Classes, Controls, Forms, StdCtrls, ExtCtrls;

type
  TMainForm = class(TForm)
    Panel1: TPanel;
    OkButton: TButton;
    CancelButton: TButton;
    NameEdit: TEdit;
    procedure FormCreate(Sender: TObject);
    procedure ButtonClick(Sender: TObject);
    procedure NameEditChange(Sender: TObject);
    procedure UnusedHandler(Sender: TObject);
  private
    procedure Helper;
  end;

var
  MainForm: TMainForm;

implementation

{$R *.dfm}

procedure TMainForm.FormCreate(Sender: TObject);
begin
  Caption := 'Main';
end;

procedure TMainForm.ButtonClick(Sender: TObject);
begin
  Helper;
  Close;
end;

procedure TMainForm.NameEditChange(Sender: TObject);
begin OkButton.Enabled := NameEdit.Text <> ''; end;

procedure TMainForm.UnusedHandler(Sender: TObject);
begin
end;

procedure TMainForm.Helper;
begin
end;

end.
