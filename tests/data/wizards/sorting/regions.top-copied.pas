unit Regions;

interface

type
  TRegioned = class

  private
    {$REGION 'Helpers'}
    procedure HelperB;
    procedure HelperA;
    {$ENDREGION}

  private
    FAlpha: Integer;
    FZeta: Integer;
  public
    procedure Go;
    procedure Run;
  end;

implementation

end.
