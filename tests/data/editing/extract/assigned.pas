unit Assigned;

interface

type
  PInfo = ^Integer;
  TArr = array[0..1] of Integer;

  TNode = class
  public
    Next: TNode;
    procedure WriteFirst;
    procedure WriteThrough;
    procedure ReadThenWrite;
    procedure WriteUnderCondition;
    procedure WriteAField;
    procedure WriteAnElement;
    procedure StepPointer;
  end;

implementation

procedure TNode.WriteFirst;
var
  P: PInfo;
begin
  P := nil;
  if P <> nil then
    P^ := 1;
  Writeln(P <> nil);
end;

procedure TNode.WriteThrough;
var
  P: PInfo;
begin
  New(P);
  P^ := 2;
  Dispose(P);
end;

procedure TNode.ReadThenWrite;
var
  N: TNode;
begin
  N := Self;
  N := N.Next;
  Writeln(N = nil);
end;

procedure TNode.WriteUnderCondition;
var
  N: TNode;
begin
  N := Self;
  if Next = nil then
    N := nil;
  Writeln(N = nil);
end;

procedure TNode.WriteAField;
var
  N: TNode;
begin
  N := Self;
  N.Next := nil;
  Writeln(N = nil);
end;

procedure TNode.WriteAnElement;
var
  A: TArr;
begin
  A[1] := 0;
  A[0] := 1;
  Writeln(A[0]);
end;

procedure TNode.StepPointer;
var
  P: PInfo;
begin
  P := nil;
  Inc(P);
  Writeln(P = nil);
end;

end.
