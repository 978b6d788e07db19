unit methods;

interface

type
  TWorker = class
  public
    procedure Foo; virtual; abstract;
    procedure Bar; virtual; abstract;
    procedure Baz;
    procedure Empty; virtual;
    procedure Plain;
  end;

implementation

// TODO: Foo
//// runs foo
//procedure TWorker.Foo;
//begin
//Writeln('foo');
//end;

procedure TWorker.Baz;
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
