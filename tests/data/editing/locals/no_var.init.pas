unit NoVar;

interface

uses
  Classes;

procedure Fill(Items: TStrings);

implementation

procedure Fill(Items: TStrings);

  procedure Helper;
  begin
  end;

var
  N: TStrings;
begin
  N := TStringList.Create;
  if Items <> nil then
    N := Items;
end;

end.
