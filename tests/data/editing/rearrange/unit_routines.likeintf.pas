unit Routines;

interface

procedure Gamma;
procedure Alpha;
function Beta(A: Integer): Integer;

implementation

procedure Helper; forward;

// Alpha's comment
procedure Alpha;
begin
  Helper;
end;

{$REGION 'Kept'}
procedure InRegion;
begin
end;
{$ENDREGION}

function Beta(A: Integer): Integer;
begin
  Result := A;
end;

procedure Local;
begin
end;

procedure Gamma;
begin
end;

procedure Helper;
begin
end;

end.
