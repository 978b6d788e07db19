object MainWindow: TMainWindow
  Left = 0
  Top = 0
  Caption = 'Main window'
end
