unit Attributes;

interface

type
TFoo = class
  FValue: Integer;
  // starts the work
  [Test]
  procedure Run;
  [Test]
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
