unit oneliner;

interface

type
  TShape = class
  public
    procedure Clear;
    //1 Paints.
    /// Paints the shape.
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
