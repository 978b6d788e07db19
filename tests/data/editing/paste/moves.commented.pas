unit Moves;

interface

type
  TFoo = class
  private
    FCount: Integer;
  public
// TODO: Run
//  procedure Run;
    procedure Stop;
  end;

  TBar = class
  public
    procedure Go;
  end;

implementation

// TODO: Run
//procedure TFoo.Run;
//begin
//end;

procedure TFoo.Stop;
begin
end;

procedure TBar.Go;
begin
end;

end.
