unit both_clauses;

interface

uses Classes;

implementation

uses Foo;

procedure X;
begin
end;

end.
