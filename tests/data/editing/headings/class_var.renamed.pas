unit ClassVars;

interface

type
  TCounter = class
  private
    class var FA: Integer;
    FB: Integer;
    FC: Integer; FD: Integer;
  public
  class var FTotal: Integer;
    procedure Run;
  end;

implementation

procedure TCounter.Run;
begin
end;

end.
