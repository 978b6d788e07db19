//KvWIN:MEMBERSCOPY
unit _Kv_Copy_Buffer_;

interface

type
  TShape = class(TObject)
  public
    function Area: Integer;
    procedure Draw;
  end;


implementation

function TShape.Area: Integer;
begin
  Result := FWidth * FHeight;
end;

procedure TShape.Draw;
begin
end;


end.
