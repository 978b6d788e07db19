unit ImplOnly;

interface

uses
  Classes;

type
  TDefault = class(TObject)
  end;

procedure Hello;

implementation

type
  THidden = class
  end;

procedure Hello;
begin
end;

end.
