unit bodies;

interface

type
  TBar = class
  public
    procedure Start;
    procedure Stop; virtual; abstract;
  end;

  TRec = record
  end;

implementation

procedure TBar.Start;
begin
  // TODO -cKv: TBar.Start default body inserted
end;

end.
