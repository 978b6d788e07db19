unit Target;

interface

uses
  SysUtils;

procedure Existing;

function Count: Integer;

procedure Create;

procedure Run(A: Integer);

implementation

procedure Existing;
begin
end;

function Count: Integer;
begin
  // TODO -cKv: Count default body inserted
end;

procedure Create;
begin
  // TODO -cKv: Create default body inserted
end;

procedure Run(A: Integer);
begin
  Writeln(A);
end;

end.
