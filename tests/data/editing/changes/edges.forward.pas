unit edges;

interface

type
  TWorker = class;
  TOuter = class
  public
    type
      TInner = class
      end;
  private
    FValue: Integer;
  end;

  IWork = interface
    procedure Run;
  end;

  TWorker = class(TInterfacedObject, IWork)
  private
    procedure IWork.Run = DoRun;
    procedure DoRun;
    procedure Go;
  end;

  TShort = class(TObject);

implementation

procedure TWorker.DoRun;
begin
end;

procedure TWorker.Go;
begin
end;

procedure TWorker.Undeclared;
begin
  Go;
end;

end.
