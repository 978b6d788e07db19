unit Beta;

interface

procedure Warn;

implementation

procedure Warn;
begin
  WriteLn('Beta warning');
end;

end.
