unit Main;

{$I Defines.inc}

interface

type
  TMain = class
    {$I 'Sub\Common.INC'}
{$IFDEF KYX_TEST_OLD}
    FOld: Integer;
{$ELSE}
  {$IF CompilerVersion >= 36}
    FDelphi12: Integer;
  {$ELSE}
    FOlder: Integer;
  {$IFEND}
{$ENDIF}
  end;

implementation

{$IFDEF KYX_TEST_FEATURE}
{$I Missing.inc}
{$ELSE}
  Hidden;
{$ENDIF}

end.
