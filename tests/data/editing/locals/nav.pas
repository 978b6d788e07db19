unit Nav;

interface

uses
  Classes;

type
  TShape = class
  private
    FColor: Integer;
    function GetSize: Integer;
  public
    constructor Create;
    destructor Destroy; override;
    procedure FormCreate(Sender: TObject);
    procedure Draw; overload;
    procedure Draw(Scale: Integer); overload;
    procedure Draw(const Name: string); overload;
    property Size: Integer read GetSize write FColor;
  end;

procedure Publish(Value: Integer);

implementation

uses
  SysUtils;

function TShape.GetSize: Integer;
begin
  Result := FColor;
end;

constructor TShape.Create;
begin
  inherited Create;
end;

destructor TShape.Destroy;
begin
  inherited Destroy;
end;

procedure TShape.FormCreate(Sender: TObject);
begin
  FColor := 0;
end;

procedure TShape.Draw;
begin
  Publish(0);
end;

procedure TShape.Draw(Scale: Integer);
begin
  Publish(Scale);
end;

procedure TShape.Draw(const Name: string);
begin
  Publish(Length(Name));
end;

procedure Publish(Value: Integer);
begin
  Writeln(Value);
end;

procedure Helper;
var
  I: Integer;
begin
  I := 1;
  Publish(I);
end;

initialization
  Publish(1);

finalization
  Publish(2);

end.
