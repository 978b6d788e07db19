unit Factory;

interface

type
  TFoo = class
  public
    constructor Create(AOwner: TObject);
  end;

implementation

constructor TFoo.Create(AOwner: TObject);
begin
  inherited Create;
end;

end.
