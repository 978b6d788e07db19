unit Attributes;

interface

type
TFoo = class
  FValue: Integer;
  // starts the work
  procedure Run;
  procedure Stop;
end;

implementation

procedure TFoo.Run;
begin
end;

procedure TFoo.Stop;
begin
end;

end.
