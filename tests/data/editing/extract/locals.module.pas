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
  A, B: Integer;
  S   : string;
begin
  A := B;
end;

procedure Align;
var
  Count: Integer;
  I    : string;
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
  A, B    : string; { pair }
  // the total
  I, Total: Integer; // loop index
begin
  Total := 0;
end;

procedure Sorted;
var
  A, D: Integer;
begin
  C := A + D;
end;

end.
