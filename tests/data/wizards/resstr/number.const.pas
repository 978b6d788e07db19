unit Number;

interface

implementation

const
  S42 = 42;

procedure Wait;
begin
  Sleep(S42);
end;

end.
