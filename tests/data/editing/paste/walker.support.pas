unit walker;

interface

type
  IWalker = interface
    procedure Walk(Steps: Integer);
    function Position: Integer;
  end;

  TImpl = class(TInterfacedObject, IWalker)
  strict private
    function Position: Integer;
    procedure Walk(Steps: Integer);
  end;

implementation

function TImpl.Position: Integer;
begin
  // TODO -cKv: TImpl.Position default body inserted
end;

procedure TImpl.Walk(Steps: Integer);
begin
  // TODO -cKv: TImpl.Walk default body inserted
end;

end.
