unit impl;

interface

type
  TImpl = class(TInterfacedObject, IRunner)
  strict private
    procedure Run;
  public
    procedure Stop;
  end;

implementation

procedure TImpl.Run;
begin
  // TODO -cKv: TImpl.Run default body inserted
end;

procedure TImpl.Stop;
begin
end;

end.
