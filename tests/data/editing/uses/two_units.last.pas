unit two_units;

interface

uses A;

implementation

uses C, B;

end.
