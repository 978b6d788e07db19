unit Search;

interface

uses
  Classes;

type
  TSearchTarget = class
  private
    FCounter: Integer;
    procedure ResetCounter;
  public
    procedure LocateOnce;
    procedure WalkFirst;
    procedure WalkSecond;
    procedure Sidewalk;
    function Distance: Integer;
    property Counter: Integer read FCounter;
  end;

  TOther = class
  public
    procedure Unrelated;
  end;

procedure FindGlobal;

implementation

procedure TSearchTarget.ResetCounter;
begin
  FCounter := 0;
end;

procedure TSearchTarget.LocateOnce;
begin
  Inc(FCounter);
end;

procedure TSearchTarget.WalkFirst;
begin
  FCounter := FCounter + 2;
end;

procedure TSearchTarget.WalkSecond;
begin
  FCounter := FCounter + 3;
end;

procedure TSearchTarget.Sidewalk;
begin
  with TStringList.Create do
    Free;
end;

function TSearchTarget.Distance: Integer;
begin
  Result := FCounter * 7;
end;

procedure TOther.Unrelated;
begin
  with TStringList.Create do
    Free;
end;

procedure FindGlobal;
begin
end;

end.
