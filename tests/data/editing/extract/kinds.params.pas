unit Kinds;

interface

type
  TRec = record
    X: Integer;
  end;

  TItem = class
  private
    procedure NewMethod(var R: TRec; O: TItem; const E: TSomething);
  public
    procedure Run;
    function Total(K: Integer): Integer;
  end;

implementation

procedure TItem.NewMethod(var R: TRec; O: TItem; const E: TSomething);
begin
  R.X := 1;
  O.Run;
  Writeln(E = nil);
end;

procedure TItem.Run;
var
  R: TRec;
  O: TItem;
  E: TSomething;
begin
  NewMethod(R, O, E);
  Writeln(R.X, O = nil, E = nil);
end;

function TItem.Total(K: Integer): Integer;
var
  L: Integer;
begin
  L := K + 1;
  Result := L * 2;
end;

end.
