unit creational;

interface

type
  TBase = class
  public
    constructor Create(AOwner: TObject); virtual;
  end;

  TPlain = class(TBase)
  private
    FList: TList;
  end;

  TWidget = class(TBase)
  private
    FItems: TList;
  public
    constructor Create(AOwner: TObject; AItems: TList); override;
    destructor Destroy; override;
  end;

implementation

constructor TBase.Create(AOwner: TObject);
begin
end;

constructor TWidget.Create(AOwner: TObject; AItems: TList);
begin
  inherited Create(AOwner);
  FItems := TList.Create;
end;

destructor TWidget.Destroy;
begin
  FItems.Free;
  inherited Destroy;
end;

end.
