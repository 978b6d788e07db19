unit events;

interface

type
  TNotifyEvent = procedure(Sender: TObject) of object;
  TQueryEvent = function(Sender: TObject): Boolean of object;

  TWidget = class
  private
    FOnNotify: TNotifyEvent;
  protected
    procedure DoNotify;
  published
    property OnNotify: TNotifyEvent read FOnNotify write FOnNotify;
  end;

  IRunner = interface
    procedure Run;
  end;

  TRunner = class(TInterfacedObject, IRunner)
  public
    procedure Stop;
  end;

  TIntHelper = record helper for Integer
    function Twice: Integer;
  end;

implementation

procedure TRunner.Stop;
begin
end;

function TIntHelper.Twice: Integer;
begin
  Result := Self * 2;
end;

procedure TWidget.DoNotify;
begin
  if Assigned(FOnNotify) then FOnNotify(Self);
end;

end.
