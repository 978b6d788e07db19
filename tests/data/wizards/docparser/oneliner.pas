unit oneliner;

interface

type
  TShape = class
  public
    procedure Clear;
    //1 Draws the shape.
    /// Draws the shape on the canvas
    /// given, at the position
    /// given.
    procedure Target(AColor: Integer);
  end;

implementation

procedure TShape.Clear;
begin
end;

procedure TShape.Target(AColor: Integer);
begin
end;

end.
