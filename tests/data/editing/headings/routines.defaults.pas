unit Headings;

interface

type
  TBox = class
  public
    function GetSize(A: Integer): Integer;
    procedure Fill(A: Integer {count}; B: Integer);
    procedure Put(A: Integer; B: string = 'x');
    procedure Fast(A: Integer); {$ifdef fpc}inline;{$endif}
    procedure Quick(A, B: Integer); inline;
    function Area(W, H, D: Integer): Integer;
  end;

	procedure Sum(A, B: Integer);
procedure Twice(A, B: Integer); inline;

implementation

	procedure Sum(A, B: Integer);
begin
end;

function TBox.GetSize: Integer; begin Result := 1; end;

procedure TBox.Fill(A, B, C: Integer);
begin
end;

procedure TBox.Put(A: Integer; B: string);
begin
end;

procedure TBox.Fast(A, B: Integer);
begin
end;

procedure TBox.Quick(A: Integer); inline;
begin
end;

procedure Twice(A: Integer); inline;
begin
end;

function TBox.Area(W: Integer; // width
  H: Integer): Integer; begin Result := W * H; end;

end.
