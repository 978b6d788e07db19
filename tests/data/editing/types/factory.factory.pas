unit Factory;

interface

type
  TFoo = class
  public
    constructor Create(AOwner: TObject);
    class function CreateFoo(AOwner: TObject): TFoo;
  end;

implementation

constructor TFoo.Create(AOwner: TObject);
begin
  inherited Create;
end;

class function TFoo.CreateFoo(AOwner: TObject): TFoo;
begin
  Result := TFoo.Create(AOwner);
end;

end.
