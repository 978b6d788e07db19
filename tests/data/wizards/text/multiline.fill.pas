unit Multi;
const
	Sql = '''
	select a and b   
	  from T	
	''';
	X = 1;   
		Y = 2;
end.
