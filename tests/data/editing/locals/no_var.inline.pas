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

begin
  if Items <> nil then
  var N := Items;
    N := Items;
end;

end.
