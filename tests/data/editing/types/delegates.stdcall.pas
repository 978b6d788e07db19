unit Delegates;

interface

type
  TNotifyEvent = procedure(Sender: TObject) of object;
  TCompare = function(const A, B: string): Integer stdcall;

  TRunner = class
  private
    FCount: Integer;
  public
    procedure Run(S: string);
    function Map<T>(Value: T): T;
  end;

function Twice(A: Integer): Integer;

implementation

function Twice(A: Integer): Integer;
begin
  Result := A * 2;
end;

procedure TRunner.Run(S: string);
begin
end;

function TRunner.Map<T>(Value: T): T;
begin
  Result := Value;
end;

end.
