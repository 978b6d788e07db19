unit Regions;

interface

type
  TRegioned = class
  private
    FZeta: Integer;
    {$REGION 'Helpers'}
    procedure HelperB;
    procedure HelperA;
    {$ENDREGION}
    FAlpha: Integer;
  public
    procedure Run;
    procedure Go;
  end;

implementation

end.
