unit NoProcs;

interface

type
  TOnly = class
    FValue: Integer;
    procedure Run;
  end;

implementation

procedure TOnly.Run;
begin
end;

end.
