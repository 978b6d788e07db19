unit ParamWizard;

interface

uses
  Classes;

{ Counts the List }
function Count(List: TStrings): Integer;

implementation

{ Counts the List }
function Count(List: TStrings): Integer;
var
  Title: string;
begin
  Title := 'List';
  Result := List.Count;
end;

end.
