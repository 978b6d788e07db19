unit Sections;

interface

type
  TSections = class
  private
    FCount: Integer;
    procedure Work;
  end;

  TKinds = class
  public
    FOwn: Integer;
  class var
    FShared: Integer;
  end;

  TConstants = class
  public
    FValue: Integer;
  const
    Limit = 10;
  end;

  TAfterRegion = class
  public
    procedure Visible;
    {$REGION 'State'}
  private
    FState: Integer;
    {$ENDREGION}
    FMore: Integer;
  end;

  TDefaulted = class
    FFirst: Integer;
  public
    procedure Shown;
  public
    FSecond: Integer;
  end;

implementation

procedure TSections.Work;
begin
end;

procedure TAfterRegion.Visible;
begin
end;

procedure TDefaulted.Shown;
begin
end;

end.
