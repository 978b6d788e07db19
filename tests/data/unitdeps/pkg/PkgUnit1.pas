unit PkgUnit1;

interface

uses
  PkgUnit2;

implementation

end.
