unit choices;

interface

uses
  Classes, ancestor;

type
  TForm1 = class(TOwnerBase)
    procedure FormCreate(Sender: TObject);
    procedure FormDestroy(Sender: TObject);
  private
    FList: TList;
  public
    constructor Create(AOwner: TComponent); override;
    constructor CreateNamed(const AName: string; ACount: Integer);
    class constructor CreateClass;
    class destructor DestroyClass;
    class function Make: TForm1;
  end;

  TCleaned = class(TOwnerBase)
  public
    destructor Destroy; override;
  end;

implementation

procedure TForm1.FormCreate(Sender: TObject);
begin
end;

procedure TForm1.FormDestroy(Sender: TObject);
begin
end;

constructor TForm1.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
end;

constructor TForm1.CreateNamed(const AName: string; ACount: Integer);
begin
  Create(nil);
end;

class constructor TForm1.CreateClass;
begin
end;

class destructor TForm1.DestroyClass;
begin
end;

class function TForm1.Make: TForm1;
begin
  Result := nil;
end;

destructor TCleaned.Destroy;
begin
  inherited Destroy;
end;

end.
