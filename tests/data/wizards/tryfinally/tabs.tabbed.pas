unit Tabs;

interface

implementation

procedure Load;
var
	List: TStringList;
begin
	List := TStringList.Create;
	try
		⎀List.Sort;
	finally
		List.Free;
	end;
end;

end.
