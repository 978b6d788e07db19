unit GotoDerived;

interface

uses
  GotoBase;

type
  TGotoDerived = class(TGotoBase)
  private
    FWidth: Integer;
    function GetWidth: Integer;
  public
    constructor Reset;
    procedure Paint; override;
    function Draw: Integer;
    procedure Layout; virtual;
    property Width: Integer read GetWidth;
    property Height: Integer read FHeight;
  end;

  TGotoLeaf = class(TGotoDerived)
  public
    procedure Layout; override;
    procedure Orphaned;
  end;

  TGotoLost = class(TGotoMissing)
  public
    procedure Paint; override;
  end;

  TGotoPlain = class
  public
    procedure Free;
  end;

  TGotoPoint = record
    X, Y: Integer;
  end;

implementation

function TGotoDerived.GetWidth: Integer;
begin
  Result := FWidth;
end;

constructor TGotoDerived.Reset;
begin
end;

procedure TGotoDerived.Paint;
begin
end;

function TGotoDerived.Draw: Integer;
begin
  Result := 0;
end;

procedure TGotoDerived.Layout;
begin
end;

procedure TGotoLeaf.Layout;
begin
end;

procedure TGotoLeaf.Orphaned;
begin
end;

procedure TGotoLost.Paint;
begin
end;

procedure TGotoPlain.Free;
begin
end;

end.
