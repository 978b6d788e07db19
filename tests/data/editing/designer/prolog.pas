unit prolog;

interface

	// Sums the values.  
	  procedure Sum(A, B: Integer);

implementation

procedure Sum(A, B: Integer);
begin
end;

end.
