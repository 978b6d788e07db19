unit TypesTarget;

interface

uses
  Classes;

type
  TFoo = class
  private
    FOnChange: TChangeEvent;
  public
    procedure Run;
  published
    property OnChange: TChangeEvent read FOnChange write FOnChange;
  end;

implementation

procedure TFoo.Run;
begin
end;

end.
