unit attribute;

interface

type
  TShape = class
  public
    /// Old first part.
    [Weak]
    /// New second part.
    procedure Target;
  end;

implementation

procedure TShape.Target;
begin
end;

end.
