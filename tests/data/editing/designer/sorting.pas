unit sorting;

interface

type
  TRec = record
    B: Integer;
    A: Integer;
  end;

  TZeta = class
    FB: Integer;
    FA: Integer;
  end;

  TEmpty = class
  end;

  TAlpha = class
    FD: Integer;
    FC: Integer;
  end;

implementation

end.
