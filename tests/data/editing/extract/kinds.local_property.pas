unit Kinds;

interface

type
  TRec = record
    X: Integer;
  end;

  TItem = class
  private
    function GetNewProperty(L: Integer): Integer;
  public
    procedure Run;
    function Total(K: Integer): Integer;
    property NewProperty[L: Integer]: Integer read GetNewProperty;
  end;

implementation

function TItem.GetNewProperty(L: Integer): Integer;
begin
  Result := L * 2;
end;

procedure TItem.Run;
var
  R: TRec;
  O: TItem;
  E: TSomething;
begin
  R.X := 1;
  O.Run;
  Writeln(E = nil);
  Writeln(R.X, O = nil, E = nil);
end;

function TItem.Total(K: Integer): Integer;
var
  L: Integer;
begin
  L := K + 1;
  Result := NewProperty[L];
end;

end.
