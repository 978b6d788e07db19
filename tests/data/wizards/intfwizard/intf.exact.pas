unit intf;

interface

type
  TBase = class(TInterfacedObject)
  public
    procedure Draw(C: TObject; Extra: Integer); virtual;
  end;

  TExact = class(TInterfacedObject, IShape)
  public
    procedure Draw(Canvas :TObject);
    function  Area: Double;
  end;

  TSig = class(TInterfacedObject)
  public
    procedure Draw(C: TObject; Extra: Integer);
    function Area: Double;
  end;

  TOver = class(TBase)
  public
    procedure Draw(C: TObject; Extra: Integer); override;
    function Area: Double;
  end;

  TTaken = class(TBase)
  private
    DoDraw: Integer;
  public
    procedure Draw(C: TObject; Extra: Integer); override;
    function Area: Double;
  end;

  TFielded = class(TInterfacedObject)
  private
    Area: Double;
  public
    procedure Draw(Canvas: TObject);
  end;

  TClause = class(TInterfacedObject, IShape)
  public
    procedure IShape.Draw = Paint;
    procedure Paint(Canvas: TObject);
    function Area: Double;
  end;

  TPartial = class(TInterfacedObject)
  public
    procedure Draw(Canvas: TObject);
  end;

  TNamed = class(TInterfacedObject)
  public
    function GetName: string;
  end;

implementation

procedure TBase.Draw(C: TObject; Extra: Integer);
begin
end;

procedure TExact.Draw(Canvas: TObject);
begin
end;

function TExact.Area: Double;
begin
  Result := 0;
end;

procedure TSig.Draw(C: TObject; Extra: Integer);
begin
end;

function TSig.Area: Double;
begin
  Result := 1;
end;

procedure TOver.Draw(C: TObject; Extra: Integer);
begin
  inherited;
end;

function TOver.Area: Double;
begin
  Result := 2;
end;

procedure TTaken.Draw(C: TObject; Extra: Integer);
begin
  inherited;
end;

function TTaken.Area: Double;
begin
  Result := 3;
end;

procedure TFielded.Draw(Canvas: TObject);
begin
end;

procedure TClause.Paint(Canvas: TObject);
begin
end;

function TClause.Area: Double;
begin
  Result := 4;
end;

procedure TPartial.Draw(Canvas: TObject);
begin
end;

function TNamed.GetName: string;
begin
  Result := 'n';
end;

end.
