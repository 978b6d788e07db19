unit deletes;

interface

type
  TBase = class
  private
    FCount: Integer;
    FName: string;
    function GetCount: Integer;
    procedure Unused;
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

{ nothing to do }
procedure TBase.Unused;
begin
end;

procedure TChild.Run;
begin
  Count := 1;
end;

end.
