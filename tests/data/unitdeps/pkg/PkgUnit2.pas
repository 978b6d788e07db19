unit PkgUnit2;

interface

implementation

end.
