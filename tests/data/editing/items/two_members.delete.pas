unit TwoMembers;

interface

type
  TFoo = class
  private
  public
    procedure Run;
  end;

implementation

procedure TFoo.Run;
begin
end;

end.
