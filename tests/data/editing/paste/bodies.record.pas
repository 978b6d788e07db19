unit bodies;

interface

type
  TBar = class
  end;

  TRec = record
  public
    procedure Start;
    procedure Stop;
  end;

implementation

procedure TRec.Start;
begin
  // TODO -cKv: TRec.Start default body inserted
end;

procedure TRec.Stop;
begin
  // TODO -cKv: TRec.Stop default body inserted
end;

end.
