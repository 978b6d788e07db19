unit shapes;

interface

uses
  base_unit;

type
  TCircle = class(TShape)
  public
    procedure Draw; override;
    procedure Move; override;
  end;

  TOrphan = class(TUnknownBase)
  end;

implementation

procedure TCircle.Draw;
begin
  inherited;
end;

procedure TCircle.Move;
begin
end;

end.
