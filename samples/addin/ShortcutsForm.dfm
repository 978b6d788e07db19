object ShortcutsDemoForm: TShortcutsDemoForm
  Left = 0
  Top = 0
  Caption = 'Shortcuts &demo'
  ClientHeight = 280
  ClientWidth = 420
  Font.Name = 'Segoe UI'
  object OpenButton: TButton
    Left = 8
    Top = 8
    Caption = '&Open'
    TabOrder = 0
  end
  object OptionsButton: TButton
    Left = 96
    Top = 8
    Caption = '&Options'
    TabOrder = 1
  end
  object CloseButton: TButton
    Left = 184
    Top = 8
    Caption = 'Close'
    TabOrder = 2
  end
  object Pages: TPageControl
    Left = 8
    Top = 40
    ActivePage = GeneralSheet
    object GeneralSheet: TTabSheet
      Caption = '&General'
      object NameLabel: TLabel
        Caption = '&Name'
      end
      object NameEdit: TEdit
        Text = 'Tom && Jerry'
      end
    end
    object AdvancedSheet: TTabSheet
      Caption = '&Advanced'
      object LevelLabel: TLabel
        Caption = 'Level ' + #38 + '2'
      end
    end
    object EmptySheet: TTabSheet
      Caption = '&Empty'
    end
  end
  object SaveButton: TButton
    Left = 272
    Top = 8
    Action = actSave
    TabOrder = 3
  end
  object MainActions: TActionList
    Left = 360
    Top = 200
    object actSave: TAction
      Category = 'File'
      Caption = '&Save'
      ShortCut = 16467
      OnExecute = actSaveExecute
    end
    object actOpen: TAction
      Category = 'File'
      Caption = '&Open...'
      ShortCut = 16463
    end
    object actHelp: TAction
      Category = 'Help'
      Caption = '&Help'
      ShortCut = 112
    end
  end
end
