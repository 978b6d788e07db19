unit ClassVars;

interface

type
  TCounter = class
  private
    class var FA: Integer;
    FB: Integer;
    FC: Integer;
  public
	class var Total: Integer;
    procedure Run;
  end;

implementation

procedure TCounter.Run;
begin
end;

end.
