unit lonely;

interface

uses
  Classes;

implementation

type
  { stands alone }
  TLonely = class
  end;

procedure Helper;
begin
end;

end.
