unit statics;

interface

uses
  Classes;

type
  TRegistry = class
  private
    FOnChange: TNotifyEvent;
    class var FInstances: Integer;
  public
    class function Created: Integer;
    class property Instances: Integer read FInstances;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
  end;

implementation

class function TRegistry.Created: Integer;
begin
  Result := FInstances;
end;

end.
