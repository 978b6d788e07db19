unit base_unit;

interface

type
  TShape = class
  public
    procedure Draw; virtual;
    procedure Move;
  end;

implementation

procedure TShape.Draw;
begin
end;

procedure TShape.Move;
begin
end;

end.
