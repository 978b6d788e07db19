unit Kinds;

interface

type
  TSecond = (sOne, sTwo);

implementation

end.
