unit Target;

interface

uses
  SysUtils, Classes;

procedure Existing;

procedure Pub(A: Integer);

implementation

uses
  Math;

procedure Existing;
begin
end;

procedure Priv;
begin
end;

procedure Pub(A: Integer);
begin
  Priv;
end;

end.
