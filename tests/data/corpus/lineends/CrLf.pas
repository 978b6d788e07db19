unit CrLf;

interface

type
  TPoint = record
    X, Y: Integer;
  end;

  TShape = class
  private
    FOrigin: TPoint;
  public
    procedure Move(DX, DY: Integer);
    property Origin: TPoint read FOrigin;
  end;

{$I CrLf.inc}

implementation

procedure TShape.Move(DX, DY: Integer);
begin
  Inc(FOrigin.X, DX);
  Inc(FOrigin.Y, DY);
end;

end.
