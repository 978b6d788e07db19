unit EntitySignatures;

interface

uses
  Classes;

type
  TOuter = class
  public
    type
      TInner = class
      public
        procedure Nested(A: Integer);
      end;
  private
    FCount: Integer;
    function GetItem(Index: Integer): string;
  public
    procedure DoIt(A: Integer; const B: string);
    procedure Other;
    property Items[Index: Integer]: string read GetItem; default;
    property Count: Integer read FCount;
  end;

  TPlain = class
    procedure DoIt(A: Integer; const B: string);
  end;

  TShape = record
    case Kind: Integer of
      0: (X, Y: Integer);
      1: (R: Double);
  end;

implementation

procedure TOuter.TInner.Nested(A: Integer);
begin
end;

function TOuter.GetItem(Index: Integer): string;
begin
  Result := '';
end;

procedure TOuter.DoIt(A: Integer; const B: string);
begin
  Other;
  Other;
end;

procedure TOuter.Other;
begin
end;

procedure TPlain.DoIt(A: Integer; const B: string);
begin
end;

end.
