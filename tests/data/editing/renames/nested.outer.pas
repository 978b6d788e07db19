unit nested;

interface

type
  IFoo = interface
    procedure Go;
  end;

  { TOuter keeps FState for IFoo. }
  TShell = class(TInterfacedObject, IFoo)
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

procedure TShell.Go;
begin
  FState := 1; // FState set
end;

procedure TShell.TInner.Run;
begin
end;

end.
