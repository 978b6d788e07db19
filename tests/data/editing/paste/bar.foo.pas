unit bar;

interface

type
  TBar = class
    FCount1: Integer;
  private
    FCount: Integer;
  public
    procedure Clear;
    property Count: Integer read FCount;
  end;

implementation

procedure TBar.Clear;
begin
  FCount1 := 0;
end;

end.
