unit Unit1;
interface
type
{$I Decls.inc}
  TAfter = class
  end;
{$I sub\Inner.inc}
implementation
end.
