unit Comment;

interface

type
  TFoo = class
  private
    FCount: Integer;
  public
    property Count: Integer
      read FCount;
    procedure Run;
  end;

implementation

procedure TFoo.Run;
begin
end;

end.
