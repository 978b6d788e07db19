unit impl;

interface

type
  TImpl = class(TInterfacedObject)
  public
    procedure Stop;
  end;

implementation

procedure TImpl.Stop;
begin
end;

end.
