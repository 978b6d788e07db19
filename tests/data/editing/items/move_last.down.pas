unit MoveLast;

interface

implementation

procedure B;
begin
end;

// first routine
procedure A;
begin
  Wr⎀iteLn;
end;

