object MainWindow: TMainWindow
  Left = 0
  Top = 0
  Caption = 'Main window'
  OnShow = FormShow
  object OKButton: TButton
    Left = 8
    Top = 8
    Caption = '&OK'
  end
  object CancelButton: TButton
    Left = 88
    Top = 8
    Caption = '&Cancel'
  end
  object Actions: TActionList
    Left = 8
    Top = 40
    object SaveAction: TAction
      Caption = 'Save'
      ShortCut = 16467
    end
  end
end
