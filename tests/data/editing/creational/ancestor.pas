unit ancestor;

interface

uses
  Classes;

type
  TOwnedThing = class(TComponent)
  public
    constructor Create(AOwner: TComponent; AFlag: Boolean = False); virtual;
  end;

  TOwnerBase = class(TComponent)
  public
    constructor Create(AOwner: TComponent); overload; virtual;
    constructor Create; overload;
    constructor CreateEmpty;
  end;

implementation

constructor TOwnedThing.Create(AOwner: TComponent; AFlag: Boolean = False);
begin
  inherited Create(AOwner);
end;

constructor TOwnerBase.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
end;

constructor TOwnerBase.Create;
begin
  Create(nil);
end;

constructor TOwnerBase.CreateEmpty;
begin
  Create(nil);
end;

end.
