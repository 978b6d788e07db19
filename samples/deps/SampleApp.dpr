program SampleApp;

{ A small order-entry program whose units exist to show the unit dependency reports:
  interface and implementation uses, a unit alias (DataStore), a conditional use,
  units that are not part of the sources (SysUtils, WinTypes) and one dependency cycle
  (Orders and Customers). }

uses
  SysUtils,
  MainForm in 'src\MainForm.pas',
  Orders;

begin
  RunMainForm;
end.
