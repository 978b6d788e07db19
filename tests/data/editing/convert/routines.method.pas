unit routines;

interface

type
  TWorker = class
  public
    procedure Run;
    function Twice(A: Integer): Integer;
  end;

implementation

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

function TWorker.Twice(A: Integer): Integer;
begin
  Result := A * 2;
end;

end.
