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
  public
    constructor Create(AOwner: TComponent; const AName: string; AFlag: Boolean =
        False); override;
    destructor Destroy; override;
  end;

implementation

constructor TOwned.Create(AOwner: TComponent; const AName: string; AFlag:
    Boolean = False);
begin
  inherited Create(AOwner, AFlag);
  FA := TStringList.Create;
  FB := TList.Create();
  FC := TObjectList.Create();
  FP := TPoint.Create();
  FName := AName;
end;

destructor TOwned.Destroy;
begin
  FreeAndNil(FC);
  FreeAndNil(FB);
  FreeAndNil(FA);
  inherited Destroy;
end;

end.
