unit pair;

interface

uses
  Classes;

type
  TPair = class
  private
    FA: TStrings;
    FB: TList;
  public
    constructor Create;
    destructor Destroy; override;
  end;

implementation

constructor TPair.Create;
begin
  inherited Create;
  FB := TList.Create();
  FA := TStringList.Create;
end;

destructor TPair.Destroy;
begin
  FreeAndNil(FA);
  FreeAndNil(FB);
  inherited Destroy;
end;

end.
