unit unit_one_line;

interface

uses Classes,
  System.Generics.Collections,
  System.Generics.Defaults;

implementation

end.
