unit Sync;

interface

type
  TKind = (kOne, kTwo);

procedure Calc(A: Integer); stdcall; overload;
procedure Keep(A: Integer); // keep
procedure Lib(A, B: Integer);
procedure Ext(A, B: Integer); stdcall; overload;

implementation

procedure Calc(A, B: Integer);
begin
end;

procedure Keep(A, B: Integer);
begin
end;

procedure Lib(A: Integer); external 'lib.dll';

procedure Ext(A: Integer); stdcall;
begin
end;

procedure Alone;
begin
end;

end.
