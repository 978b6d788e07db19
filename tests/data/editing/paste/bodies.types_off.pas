unit bodies;

interface

type
  TBar = class
  public
    FWidget: TWidget;
  end;

  TRec = record
  end;

implementation

end.
