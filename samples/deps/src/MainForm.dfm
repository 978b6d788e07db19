object MainFormWindow: TMainFormWindow
  Caption = 'Orders'
end
