unit oneliner;

interface

type
  TShape = class
  public
    procedure Clear;
    //1 Paints.
    /// Paints the shape.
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
