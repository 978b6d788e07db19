unit Missing;
interface
type
{$I NotThere.inc}
  TAfter = class
  end;
implementation
end.
