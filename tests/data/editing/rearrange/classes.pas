unit Classes1;

interface

type
  TFoo = class
  private
    FB: Integer;
    FA: Integer;
  public
    procedure Z;
    procedure Y;
  end;

  TDirective = class
    FX: Integer;
    {$HINTS OFF}
    FY: Integer;
  end;

  TVariant = record
    N: Integer;
    case Integer of
      0: (A: Integer);
      1: (B: Byte);
  end;

  TNested = class
  type
    TInner = Integer;
  public
    FN: Integer;
  end;

  TEmpty = class
  end;

implementation

procedure TFoo.Z;
begin
end;

procedure TFoo.Y;
begin
end;

end.
