unit NoClass;

interface

uses
  Classes;

type
  TDefault = class(TObject)
  end;

procedure Hello;

implementation

procedure Hello;
begin
end;

end.
