unit nodoc;

interface

type
  TShape = class
  public
    procedure Clear;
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
