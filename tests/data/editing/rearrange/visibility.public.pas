unit Visibility;

interface

procedure Shown;
procedure Ext(A: Integer); stdcall; external 'ext.dll';
// Calculates
function Calc(A: Integer; B: Integer = 2): Integer; overload; inline;

procedure Hidden(const S: string);

procedure Plain;

implementation

procedure Shown;
begin
  Hidden('');
end;

function Calc;
begin
  Result := A + B;
end;

procedure Hidden(const S: string);
begin
end;

procedure Plain;
begin
end;

end.
