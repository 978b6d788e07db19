unit routines;

interface

type
  TWorker = class
  public
    procedure Run;
  end;

function Twice(A: Integer): Integer;

implementation

function Twice(A: Integer): Integer;
begin
  Result := A * 2;
end;

procedure Outer;

  procedure Inner;
  begin
    Writeln('inner');
  end;

begin
  Inner;
end;

procedure TWorker.Run;
begin
  Outer;
end;

end.
