unit Fill;

interface

implementation

procedure Run;
begin
		Run;
	Run;
		 Run; // five
		Run;
end;

end.
