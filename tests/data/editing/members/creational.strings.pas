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
    FStrings: TStrings;
  public
    constructor Create(AOwner: TObject); override;
    destructor Destroy; override;
  end;

implementation

constructor TBase.Create(AOwner: TObject);
begin
end;

constructor TWidget.Create(AOwner: TObject);
begin
  inherited Create(AOwner);
  FStrings := TStringList.Create;
end;

destructor TWidget.Destroy;
begin
  FreeAndNil(FStrings);
  inherited Destroy;
end;

end.
