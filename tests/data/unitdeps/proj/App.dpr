program App;

{ The analysis reads the uses clause below; uses Fake; in this comment is not one. }

uses
  Forms,
  UnitA,
  UnitB in 'sub\UnitB.pas' {FormB},
  UnitC,
  WinTypes,
  Missing,
  Ghost in 'nothere\Ghost.pas',
{$IFDEF USE_D}
  UnitD,
{$ELSE}
  UnitE,
{$ENDIF}
  System.Classes;

{$R *.res}

begin
  // uses Fake2; in code is no clause either
end.
