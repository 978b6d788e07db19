unit ClassVars;

interface

type
  TCounter = class
  private
    class var FA: Integer;
    FB: Integer;
  public
    procedure Run;
  end;

implementation

procedure TCounter.Run;
begin
end;

end.
