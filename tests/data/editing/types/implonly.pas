unit ImplOnly;

interface

uses
  Classes;
⎀
procedure Hello;

implementation

type
  THidden = class
  end;

procedure Hello;
begin
end;

end.
