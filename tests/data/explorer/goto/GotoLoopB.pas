unit GotoLoopB;

interface

uses
  GotoLoopA;

type
  TGotoLoopB = class(TGotoLoopA)
  public
    procedure Walk; virtual;
  end;

implementation

procedure TGotoLoopB.Walk;
begin
end;

end.
