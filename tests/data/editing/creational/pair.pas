unit pair;

interface

uses
  Classes;

type
  TPair = class
  private
    FA: TStrings;
    FB: TList;
  end;

implementation

end.
