unit both_clauses;

interface

uses Classes, Foo;

implementation

procedure X;
begin
end;

end.
