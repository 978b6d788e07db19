unit More;

interface

type
  TBar = class
  public
    procedure Work(A: Integer);
  end;

implementation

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
  (* old *) S := S + 'y';
  Writeln(S); { note } Writeln(P = nil);
  Inner(A);
  Writeln(S, P = nil);
end;

end.
