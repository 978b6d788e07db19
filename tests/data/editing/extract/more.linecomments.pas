unit More;

interface

type
  TBar = class
  private
    procedure NewMethod(var S: string; const P: Pointer);
  public
    procedure Work(A: Integer);
  end;

implementation

procedure TBar.NewMethod(var S: string; const P: Pointer);
begin
  (* old *) S := S + 'y';
  Writeln(S); { note } Writeln(P = nil);
end;

procedure TBar.Work(A: Integer);
var
  S: string;
  P: Pointer;

  procedure Inner(B: Integer);
  var
    C: Integer;
  begin
    C := A + B;
    Writeln(C);
  end;

begin
  S := 'x';
  //TODO: extracted code
  //(* old *) S := S + 'y';
  //Writeln(S); { note } Writeln(P = nil);
  NewMethod(S, P);
  Inner(A);
  Writeln(S, P = nil);
end;

end.
