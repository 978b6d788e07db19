unit bookmarks;

interface

type
  TOuter = class
  public
    type
      TList = class
      public
        procedure Add(Item: Integer);
        function Count: Integer;
      end;
  end;

  TShape = class
  private
    FItems: array of Integer;
    function GetItem(Index: Integer): Integer;
  public
    constructor Create;
    destructor Destroy; override;
    procedure DoIt(Value: Integer); overload;
    procedure DoIt(const Value: string); overload;
    procedure Draw;
    property Items[Index: Integer]: Integer read GetItem;
  end;

  TOwner = class
  public
    procedure Destroy(Force: Boolean); overload;
    destructor Destroy; overload; override;
  end;

procedure GlobalRun(Count: Integer);

implementation

procedure GlobalRun(Count: Integer);
begin
end;

procedure TOuter.TList.Add(Item: Integer);
begin
end;

function TOuter.TList.Count: Integer;
begin
  Result := 0;
end;

function TShape.GetItem(Index: Integer): Integer;
begin
  Result := FItems[Index];
end;

constructor TShape.Create;
begin
end;

destructor TShape.Destroy;
begin
  inherited;
end;

procedure TShape.DoIt(Value: Integer);
begin
end;

procedure TShape.DoIt(const Value: string);
begin
end;

procedure TShape.Draw;
begin
end;

procedure TOwner.Destroy(Force: Boolean);
begin
end;

destructor TOwner.Destroy;
begin
end;

end.
