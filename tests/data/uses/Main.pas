unit Main;
interface
{$I Incl\First.INC}
uses A;
implementation
end.
