unit UnitTypes;

interface

type
  TPoint = record
    X, Y: Integer;
  end;

function MessageBeep(uType: Cardinal): LongBool; stdcall;

implementation

procedure First;
begin
end;

procedure Second;
begin
end;

function MessageBeep(uType: Cardinal): LongBool; external 'user32.dll';

end.
