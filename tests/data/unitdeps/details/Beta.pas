unit Beta;

interface

uses
  Gamma, Common;

implementation

uses
  Alpha;

end.
