unit LazMain;

{$mode objfpc}{$H+}

interface

uses
  Classes, Forms, Controls, StdCtrls, Menus;

type

  { TLazForm }

  TLazForm = class(TForm)
    MainMenu1: TMainMenu;
    FileItem: TMenuItem;
    QuitItem: TMenuItem;
    ListBox1: TListBox;
    procedure FormShow(Sender: TObject);
    procedure QuitItemClick(Sender: TObject);
    procedure ListBox1DblClick(Sender: TObject);
  end;

var
  LazForm: TLazForm;

implementation

{$R *.lfm}

{ TLazForm }

procedure TLazForm.FormShow(Sender: TObject);
begin
  ListBox1.Clear;
end;

procedure TLazForm.QuitItemClick(Sender: TObject);
begin
  Close;
end;

procedure TLazForm.ListBox1DblClick(Sender: TObject);
begin
end;

end.
