unit Tabs;

interface

implementation

procedure Load;
var
	List: TStringList;
begin
	List := TStringList.Create;
⟦	List.Sort;
⟧end;

end.
