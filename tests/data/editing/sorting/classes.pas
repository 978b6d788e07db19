unit SortClasses;

interface

type
  TSortedFoo = class
  private
    FA: Integer;
  public
    procedure Alpha;
    procedure Zed;
  end;

    TFoo = class
    public
      procedure Zed;
      procedure Alpha;
    end;

  TRec = record
    B: Integer;
    A: Integer;
  end;

  TVariantRec = record
    B: Integer;
    A: Integer;
    case Integer of
      0: (X: Integer);
  end;

  TForm1 = class
  public
    procedure Zed;
    procedure Alpha;
  end;

  TImplFoo = class
  public
    procedure Alpha;
    procedure Zed;
  end;

implementation

procedure TSortedFoo.Alpha;
begin
end;

procedure TSortedFoo.Zed;
begin
end;

procedure TFoo.Zed;
begin
end;

procedure TFoo.Alpha;
begin
end;

procedure TForm1.Zed;
begin
end;

procedure TForm1.Alpha;
begin
end;

procedure TImplFoo.Zed;
begin
end;

procedure TImplFoo.Alpha;
begin
end;

end.
