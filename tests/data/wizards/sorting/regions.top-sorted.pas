unit Regions;

interface

type
  TRegioned = class

    {$REGION 'Helpers'}
  private
    procedure HelperA;
    procedure HelperB;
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
