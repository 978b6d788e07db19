unit clause;

interface

// used units
uses
  Vcl.Forms, System.SysUtils, Windows {main window},
  {$IFDEF MSWINDOWS} Winapi.Messages, {$ENDIF}
  Helpers in 'lib\helpers.pas', System.Classes, Winapi.Windows;

implementation

end.
