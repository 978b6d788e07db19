unit Included;

interface

type
  TIncluded = class
  public
    procedure Zeta;
    {$I included.inc}
    procedure Alpha;
  end;

implementation

end.
