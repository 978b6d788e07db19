unit Visibility;

interface

procedure Shown;
// Calculates
implementation

procedure Hidden(const S: string); forward;

procedure Shown;
begin
  Hidden('');
end;

function Calc(A: Integer; B: Integer = 2): Integer;
begin
  Result := A + B;
end;

procedure Hidden(const S: string);
begin
end;

procedure Plain;
begin
end;

procedure Ext(A: Integer); stdcall; external 'ext.dll';

end.
