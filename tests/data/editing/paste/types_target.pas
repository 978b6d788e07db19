unit TypesTarget;

interface

uses
  Classes;

type
  TFoo = class
  public
    procedure Run;
  end;

implementation

procedure TFoo.Run;
begin
end;

end.
