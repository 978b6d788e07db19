unit TwoMembers;

interface

type
  TFoo = class
  private
    FA: Integer;

    FB: string;

  public
    procedure Run;
  end;

implementation

procedure TFoo.Run;
begin
end;

end.
