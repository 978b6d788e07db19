unit MoveLast;

interface

implementation

// first routine
procedure A;
begin
  Wr⎀iteLn;
end;

procedure B;
begin
end;
