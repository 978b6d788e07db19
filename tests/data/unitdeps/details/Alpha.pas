unit Alpha;

interface

uses
  Common;

implementation

uses
  Beta;

end.
