unit Refusals;

interface

type
  TFreeComment = class
  public
    procedure B;
    procedure A;
    // still to do
  end;

  TSeparatedComment = class
  public
    procedure B;

    { The block below was reviewed. }

    procedure A;
  end;

  TConditional = class
  public
    procedure C;
    {$IFDEF DEBUG}
    procedure B;
    procedure A;
    {$ENDIF}
  end;

  {$REGION 'Outer'}
  TIrregular = class
  public
    procedure B;
  {$ENDREGION}
    procedure A;
  end;

  TConditionalSection = class
  public
    procedure B;
  {$IFDEF DEBUG}
  private
    procedure A;
  {$ENDIF}
  end;

implementation

procedure TFreeComment.B;
begin
end;

procedure TFreeComment.A;
begin
end;

end.
