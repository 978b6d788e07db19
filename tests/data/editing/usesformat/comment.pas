unit comment;

interface

uses
  Windows, // needed for X
  Classes;

implementation

end.
