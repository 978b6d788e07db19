unit tabbed;

interface

type
	TTab = class
		FName: string;
	end;

implementation

end.
