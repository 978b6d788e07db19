unit oneliner;

interface

type
  TShape = class
  public
    procedure Clear;
    /// Paints the shape.
    //1 Paints.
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
