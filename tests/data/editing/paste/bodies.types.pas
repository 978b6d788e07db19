unit bodies;

interface

uses
  widgets;

type
  TBar = class
  public
    FWidget: TWidget;
  end;

  TRec = record
  end;

implementation

end.
