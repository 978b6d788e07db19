unit nested;

interface

type
  IFoo = interface
    procedure Go;
  end;

  { TOuter keeps FState for IFoo. }
  TOuter = class(TInterfacedObject, IFoo)
  public type
    TInner = class
    public
      procedure Run;
    end;
  private
    FState: Integer; // see Go
  public
    procedure Go;
  end;

implementation

procedure TOuter.Go;
begin
  FState := 1; // FState set
end;

procedure TOuter.TInner.Run;
begin
end;

end.
