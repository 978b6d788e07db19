unit oneliner;

interface

type
  TShape = class
  public
    procedure Clear;
    /// Paints the shape.
    //1 Paints.
    procedure Target(ACanvas: TObject);
  end;

implementation

procedure TShape.Clear;
begin
end;

procedure TShape.Target(ACanvas: TObject);
begin
end;

end.
