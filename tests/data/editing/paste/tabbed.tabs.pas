unit tabbed;

interface

type
	TTab = class
		FName: string;
		FTitle: string;
	end;

implementation

end.
