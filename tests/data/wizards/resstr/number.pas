unit Number;

interface

implementation

procedure Wait;
begin
  Sleep(⎀42);
end;

end.
