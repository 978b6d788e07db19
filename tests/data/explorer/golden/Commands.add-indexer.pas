unit Commands;

interface

uses
  Classes;

type
  TEarly = class(TLate)
  end;

  TEarlier = class(TLate)
  end;

  TLate = class
  end;

  TShape = class(TObject)
  private
    FWidth: Integer;
    FHeight: Integer;
    function GetItems(Index: Integer): Integer;
    procedure Resize;
    procedure SetItems(Index: Integer; const Value: Integer);
  public
    type
      TCorner = class
      public
        procedure Round;
      end;
  public
    procedure Draw;
    function Area: Integer;
    property Items[Index: Integer]: Integer read GetItems write SetItems; default;
    property Width: Integer read FWidth write FWidth;
  end;

procedure Helper;
function Twice(A: Integer): Integer;

implementation

procedure Helper;
begin
end;

function Twice(A: Integer): Integer;
begin
  Result := 2 * A;
end;

procedure TShape.Resize;
begin
  FWidth := FWidth + 1;
end;

procedure TShape.Draw;
begin
end;

function TShape.Area: Integer;
begin
  Result := FWidth * FHeight;
end;

function TShape.GetItems(Index: Integer): Integer;
begin
  // TODO -cKv: TShape.GetItems default body inserted
  Result := ;
end;

procedure TShape.SetItems(Index: Integer; const Value: Integer);
begin
  // TODO -cKv: TShape.SetItems default body inserted
end;

procedure TShape.TCorner.Round;
begin
end;

end.
