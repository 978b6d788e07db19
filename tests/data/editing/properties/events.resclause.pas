unit events;

interface

type
  TNotifyEvent = procedure(Sender: TObject) of object;
  TQueryEvent = function(Sender: TObject): Boolean of object;

  TWidget = class
  end;

  IRunner = interface
    procedure Run;
  end;

  TRunner = class(TInterfacedObject, IRunner)
    procedure IRunner.Run = DoRun;
  public
    procedure DoRun;
    procedure Stop;
  end;

  TIntHelper = record helper for Integer
    function Twice: Integer;
  end;

implementation

procedure TRunner.DoRun;
begin
  // TODO -cKv: TRunner.DoRun default body inserted
end;

procedure TRunner.Stop;
begin
end;

function TIntHelper.Twice: Integer;
begin
  Result := Self * 2;
end;

end.
