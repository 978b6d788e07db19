unit statics;

interface

uses
  Classes;

type
  TRegistry = class
  private
    FOnChange: TNotifyEvent;
    class var FInstances: Integer;
    class function GetCreated: Integer; static;
  public
    class property Created: Integer read GetCreated;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
  end;

implementation

class function TRegistry.GetCreated: Integer;
begin
  Result := FInstances;
end;

end.
