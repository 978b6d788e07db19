unit pickup;

interface

type
  TShape = class
  public
    procedure Clear;
    { Draws the
      shape. }
    procedure Target;
  end;

implementation

procedure TShape.Clear;
begin
end;

procedure TShape.Target;
begin
end;

end.
