unit TypesVar;

interface

var
  Count: Integer;

type
  TColor = (clRed, clGreen);
  TShape = (shBox, shRound);

  TPainter = class
  public
    Color: TColor;
  end;

implementation

end.
