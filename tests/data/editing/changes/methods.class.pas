unit methods;

interface

type
  TWorker = class
  public
    procedure Foo; virtual;
    procedure Bar; virtual; abstract;
    class procedure Baz;
    procedure Empty; virtual;
    procedure Plain;
  end;

implementation

// runs foo
procedure TWorker.Foo;
begin
  Writeln('foo');
end;

class procedure TWorker.Baz;
begin
  Writeln('baz');
end;

procedure TWorker.Empty;
begin
end;

procedure TWorker.Plain;
begin
  Writeln('plain');
end;

end.
