unit attrs;
// attributes on types, fields, methods and properties of a class, a record and an object
// (Free Pascal 3.2 does not read attributes)
interface

type
  SomeAttr = class(TCustomAttribute)
  private
    FValue: Integer;
  public
    constructor Create(AValue: Integer);
  end;

  [SomeAttr(1)]
  TNode = class
  private
    [weak] FOwner: IInterface;
    [Unsafe] FParent: TNode;
    FName: string;
    FTag: Integer;
  public
    [SomeAttr(2)]
    procedure SetName(const Value: string);
    procedure Clear;
    [SomeAttr(3)] property Name: string read FName write SetName;
  end;

  PLink = ^TLink;
  TLink = record
  private
    [Unsafe] FTarget: TNode;
    FWeight: Integer;
  public
    [SomeAttr(4)] Kind: Word;
    function Weight: Integer;
  end;

  TPool = object
  private
    [SomeAttr(5)] FFirst: Pointer;
    FCount: Integer;
  public
    procedure Init;
  end;

implementation

constructor SomeAttr.Create(AValue: Integer);
begin
  FValue := AValue;
end;

procedure TNode.SetName(const Value: string);
begin
  FName := Value;
end;

procedure TNode.Clear;
begin
  FName := '';
  FTag := 0;
end;

function TLink.Weight: Integer;
begin
  Result := FWeight;
end;

procedure TPool.Init;
begin
  FFirst := nil;
  FCount := 0;
end;

end.
