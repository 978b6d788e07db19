unit Attr;

interface

type
  TShape = class
  public
    [Browsable(True)]
    procedure Draw;
  end;

implementation

procedure TShape.Draw;
begin
end;

end.
