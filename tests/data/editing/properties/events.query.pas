unit events;

interface

type
  TNotifyEvent = procedure(Sender: TObject) of object;
  TQueryEvent = function(Sender: TObject): Boolean of object;

  TWidget = class
  private
    FOnQuery: TQueryEvent;
  protected
    function DoQuery: Boolean;
    procedure Zeta;
  published
    property OnQuery: TQueryEvent read FOnQuery write FOnQuery;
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

function TWidget.DoQuery: Boolean;
begin
  if Assigned(FOnQuery) then
    Result := FOnQuery(Self)
  else
    Result := ; // TODO: provide default value
end;

procedure TWidget.Zeta;
begin
  // TODO -cKv: TWidget.Zeta default body inserted
end;

end.
