unit owned;

interface

uses
  Classes, Contnrs, Types, ancestor;

type
  TOwned = class(TOwnedThing)
  private
    FC: TObjectList;
    FA: TStrings;
    FB: TList;
    FP: TPoint;
    FName: string;
  end;

implementation

end.
