unit Attr;

interface

type
  TShape = class
  public
    procedure ⎀Draw;
  end;

implementation

procedure TShape.Draw;
begin
end;

end.
