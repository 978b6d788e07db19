unit ClassVars;

interface

type
  TCounter = class
  private
    class var
    FB: Integer;
    FC: Integer; FD: Integer;
  public
	class var Total: Integer;
    procedure Run;
  end;

implementation

procedure TCounter.Run;
begin
end;

end.
