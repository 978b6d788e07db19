unit Regions;

interface

type
  TRegioned = class
  private
    FAlpha: Integer;
    FZeta: Integer;
  public
    procedure Go;
    procedure Run;

  private
    {$REGION 'Helpers'}
    procedure HelperB;
    procedure HelperA;
    {$ENDREGION}

  end;

implementation

end.
