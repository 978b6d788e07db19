unit Entries;

interface

type
  IFoo = interface
    procedure X;
    function Y: Integer;
  end;

  TImpl = class(TInterfacedObject, IFoo)
  private
    FCount: Integer;
  public
    procedure Helper(A: Integer);
  end;

  TPoint2 = record
    X, Y: Integer;
  end;

  TList<T> = class
    procedure Add(Item: T);
  end;

implementation

procedure TImpl.Helper(A: Integer);
begin
end;

procedure TList<T>.Add(Item: T);
begin
end;

end.
