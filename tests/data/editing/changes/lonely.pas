unit lonely;

interface

uses
  Classes;

type
  { stands alone }
  TLonely = class
  end;

implementation

procedure Helper;
begin
end;

end.
