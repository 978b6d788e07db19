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
    N := Ite⎀ms;
end;

end.
