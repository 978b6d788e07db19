unit nodoc;

interface

type
  TShape = class
  public
    procedure Clear;
    /// Paints the shape(on
    /// the canvas),at a
    /// point;or not.Done:
    /// yes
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
