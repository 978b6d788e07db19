unit GotoBase;

interface

type
  TGotoBase = class(TObject)
  private
    FColor: Integer;
  public
    constructor Create;
    procedure Paint; virtual;
    procedure Draw; virtual;
    procedure Reset; virtual;
  end;

implementation

constructor TGotoBase.Create;
begin
end;

procedure TGotoBase.Paint;
begin
end;

procedure TGotoBase.Draw;
begin
end;

procedure TGotoBase.Reset;
begin
end;

end.
