unit Tabs;

interface

implementation

procedure Load;
begin
	List := TStringList.Create;
	try
		⎀List.Sort;
	finally
		List.Free;
	end;
end;

end.
