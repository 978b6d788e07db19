unit Members;

interface

type
  TFoo = class
  private
    FA: Integer;
  public
    procedure Run;
    procedure Stop;
    property A: Integer read FA;
    function Count: Integer;
  end;

implementation

function TFoo.Count: Integer;
begin
  Result := 0;
end;

end.
