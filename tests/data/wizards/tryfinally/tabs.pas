unit Tabs;

interface

implementation

procedure Load;
begin
	List := TStringList.Create;
⟦	List.Sort;
⟧end;

end.
