unit statics;

interface

uses
  Classes;

type
  TRegistry = class
  private
    FOnChange: TNotifyEvent;
    class function FInstances: Integer;
  public
    class function Created: Integer;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
  end;

implementation

class function TRegistry.Created: Integer;
begin
  Result := FInstances;
end;

class function TRegistry.FInstances: Integer;
begin
  // TODO -cKv: TRegistry.FInstances default body inserted
  Result := ;
end;

end.
