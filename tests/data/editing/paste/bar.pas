unit bar;

interface

type
  TBar = class
  private
    FCount: Integer;
  public
    property Count: Integer read FCount;
  end;

implementation

end.
