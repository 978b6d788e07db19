unit ClassVars;

interface

type
  TCounter = class
  private
    class var
    FB: Integer;
  public
    procedure Run;
  end;

implementation

procedure TCounter.Run;
begin
end;

end.
