unit bodies;

interface

type
  TBar = class
  end;

  TRec = record
  end;

implementation

end.
