unit Kinds;

interface

type TFirst = (fOne, fTwo);
  TSecond = (sOne, sTwo);

implementation

end.
