unit GotoLoopA;

interface

uses
  GotoLoopB;

type
  TGotoLoopA = class(TGotoLoopB)
  public
    procedure Run; virtual;
  end;

implementation

procedure TGotoLoopA.Run;
begin
end;

end.
