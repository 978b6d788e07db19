unit Types1;

interface

type
  TFirst = Integer;
  TSecond = (seOne, seTwo);

procedure Between;

type
  TThird = procedure of object;

implementation

procedure Between;
begin
end;

end.
