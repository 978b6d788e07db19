unit TypesTarget;

interface

uses
  Classes;

type
  TFoo = class
  private
    // Adds one.
    function Next(Value: Integer): Integer;
  public
    procedure Clear(Count: Integer);
    procedure Run;
  end;

implementation

procedure TFoo.Clear(Count: Integer);
begin
  // TODO -cKv: TFoo.Clear default body inserted
end;

// Adds one.
function TFoo.Next(Value: Integer): Integer;
begin
    Result := Value + 1;
end;

procedure TFoo.Run;
begin
end;

end.
