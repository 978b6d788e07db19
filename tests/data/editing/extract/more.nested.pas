unit More;

interface

type
  TBar = class
  private
    procedure NewMethod(out C: Integer; B, A: Integer);
  public
    procedure Work(A: Integer);
  end;

implementation

procedure TBar.NewMethod(out C: Integer; B, A: Integer);
begin
  C := A + B;
end;

procedure TBar.Work(A: Integer);
var
  S: string;
  P: Pointer;

  procedure Inner(B: Integer);
  var
    C: Integer;
  begin
    NewMethod(C, B, A);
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
