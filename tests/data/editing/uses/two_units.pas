unit two_units;

interface

uses A, B;

implementation

uses C;

end.
