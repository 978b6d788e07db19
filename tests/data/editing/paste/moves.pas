unit Moves;

interface

type
  TFoo = class
  private
    FCount: Integer;
  public
    procedure Run;
    procedure Stop;
  end;

  TBar = class
  public
    procedure Go;
  end;

implementation

procedure TFoo.Run;
begin
end;

procedure TFoo.Stop;
begin
end;

procedure TBar.Go;
begin
end;

end.
