unit Members;

interface

type
  TMembers = class
    FDefault: Integer;
    procedure DefaultProc;
  private
    FValue: Integer;
    function GetValue: Integer;
    procedure SetValue(const AValue: Integer);
    procedure WMPaint(var Msg: TMessage); message WM_PAINT;
  protected
    procedure Overloaded(A: Integer); overload;
    class procedure ClassProc;
  public
    constructor Create;
    destructor Destroy; override;
    procedure Overloaded(const S: string); overload;
    procedure Alpha;
    property Value: Integer read GetValue write SetValue;
  end;

procedure Zeta;
procedure Beta;

implementation

constructor TMembers.Create;
begin
end;

destructor TMembers.Destroy;
begin
end;

procedure TMembers.DefaultProc;
begin
end;

function TMembers.GetValue: Integer;
begin
  Result := FValue;
end;

procedure TMembers.SetValue(const AValue: Integer);
begin
  FValue := AValue;
end;

procedure TMembers.WMPaint(var Msg: TMessage);
begin
end;

procedure TMembers.Overloaded(A: Integer);
begin
end;

class procedure TMembers.ClassProc;
begin
end;

procedure TMembers.Overloaded(const S: string);
begin
end;

procedure TMembers.Alpha;
begin
end;

procedure Zeta;
begin
end;

procedure Beta;
begin
end;

end.
