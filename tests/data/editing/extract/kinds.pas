unit Kinds;

interface

type
  TRec = record
    X: Integer;
  end;

  TItem = class
  public
    procedure Run;
  end;

implementation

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

end.
