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

    {$REGION 'Helpers'}
  private
    procedure HelperA;
    procedure HelperB;
    {$ENDREGION}

  end;

implementation

end.
