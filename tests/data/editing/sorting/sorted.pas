unit SortedUnit;

interface

type
  TSortedFoo = class
  private
    FA: Integer;
  public
    procedure Alpha;
    procedure Zed;
  end;

  TRec = record
    B: Integer;
    A: Integer;
  end;

implementation

procedure TSortedFoo.Alpha;
begin
end;

procedure TSortedFoo.Zed;
begin
end;

end.
