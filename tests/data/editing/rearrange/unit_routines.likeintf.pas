unit Routines;

interface

procedure Gamma;
procedure Alpha;
function Beta(A: Integer): Integer;

implementation

procedure Helper; forward;

procedure Gamma;
begin
end;

// Alpha's comment
procedure Alpha;
begin
  Helper;
end;

function Beta(A: Integer): Integer;
begin
  Result := A;
end;

procedure Helper;
begin
end;

{$REGION 'Kept'}
procedure InRegion;
begin
end;
{$ENDREGION}

procedure Local;
begin
end;

end.
