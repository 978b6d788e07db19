unit fmt;

interface

// used units
uses Classes, SysUtils;

implementation

end.
