unit statics;

interface

uses
  Classes;

type
  TRegistry = class
  private
    OnChange: TNotifyEvent;
    class var FInstances: Integer;
  public
    class function Created: Integer;
  end;

implementation

class function TRegistry.Created: Integer;
begin
  Result := FInstances;
end;

end.
