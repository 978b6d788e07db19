unit unit_one_line;

interface

uses Classes;

implementation

end.
