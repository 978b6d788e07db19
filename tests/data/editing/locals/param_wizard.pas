unit ParamWizard;

interface

uses
  Classes;

{ Counts the Items }
function Count(Items: TStrings): Integer;

implementation

{ Counts the Items }
function Count(Items: TStrings): Integer;
var
  Title: string;
begin
  Title := 'Items';
  Result := Items.Count;
end;

end.
