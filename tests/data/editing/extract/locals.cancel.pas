unit Locals;

interface

implementation

procedure Split;
var
  A, B: Integer;
begin
  A := B;
end;

procedure Combine;
var
  B: Integer;
  S: string;
  A: Integer;
begin
  A := B;
end;

procedure Align;
var
  Count: Integer;
  I: string;
begin
  Count := 0;
end;

procedure Defines;
var
  {$IFDEF DEBUG}
  Trace: string;
  {$ENDIF}
  A: Integer;
begin
  A := 0;
end;

procedure Commented;
var // locals
  // the total
  Total: Integer;
  I: Integer; // loop index
  A, B: string; { pair }
begin
  Total := 0;
end;

procedure Sorted;
var
  A: Integer;
  D: Integer;
begin
  C := A + D;
end;

end.
