unit deletes;

interface

type
  TBase = class
  private
    FCount: Integer;
    FName: string;
    function GetCount: Integer;
    procedure SetCount(const Value: Integer);
  public
    property Count: Integer read GetCount write SetCount;
    property Name: string read FName write FName;
  end;

  TChild = class(TBase)
  public
    procedure Run;
  end;

implementation

function TBase.GetCount: Integer;
begin
  Result := FCount;
end;

procedure TBase.SetCount(const Value: Integer);
begin
  FCount := Value;
end;

procedure TChild.Run;
begin
  Count := 1;
end;

end.
