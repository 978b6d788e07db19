unit Wrapped;

interface

type
  TFoo = class
  public
    procedure Draw(X: Integer;
      Y: Integer;
      Z: Integer); // note
    procedure Run;
  end;

implementation

procedure TFoo.Draw(X, Y, Z: Integer);
begin
end;

procedure TFoo.Run;
begin
end;

end.
