object MainForm: TMainForm
  Left = 0
  Top = 0
  Caption = 'Main'
  ClientHeight = 200
  ClientWidth = 320
  OnCreate = FormCreate
  object Panel1: TPanel
    Left = 0
    Top = 160
    Width = 320
    Height = 40
    OnDblClick = ButtonClick
    object OkButton: TButton
      Left = 150
      Caption = 'OK'
      OnClick = ButtonClick
    end
    object CancelButton: TButton
      Left = 235
      Caption = 'Cancel'
      OnClick = ButtonClick
    end
  end
  object NameEdit: TEdit
    Left = 8
    Top = 8
    Items.Strings = (
      'OnClick = NotAHandler'
      'b')
    OnChange = NameEditChange
  end
end
