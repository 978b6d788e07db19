unit TypesTarget;

interface

uses
  Classes;

type
  TFoo = class
  public
    procedure Run;
  end;

type
  TFoo1 = class
  public
    procedure Run;
    class function Make: TFoo1;
  end;

implementation

procedure TFoo.Run;
begin
end;

procedure TFoo1.Run;
begin
  Make.Free;
end;

class function TFoo1.Make: TFoo1;
begin
  Result := TFoo1.Create;
end;

end.
