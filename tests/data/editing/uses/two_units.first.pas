unit two_units;

interface

uses B;

implementation

uses C, A;

end.
