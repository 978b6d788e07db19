unit unit_one_line;

interface

uses Classes, SysUtils;

implementation

end.
