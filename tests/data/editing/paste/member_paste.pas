unit member_paste;

interface

type
  TFoo = class
    FCount: Integer;
  public
    procedure Clear;
  end;

  TOuter = class
  public
    type
      TInner = class
        procedure Go;
      end;
      TKind = (kA, kB);
  public
    FValue: Integer;
    procedure Run;
  end;

  TEmpty = class
  end;

  TDoc = class
  public
    // Starts over.
    procedure Reset;
  end;

implementation

procedure TFoo.Clear;
begin
  FCount := 0;
end;

procedure TOuter.TInner.Go;
begin
end;

procedure TOuter.Run;
begin
end;

// Clears every counter.
procedure TDoc.Reset;
begin
end;

end.
