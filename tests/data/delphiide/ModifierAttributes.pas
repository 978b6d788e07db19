unit ModifierAttributes;

interface

type
  TBase = class
  private
    FCount: Integer;
    FName: string;
    class var
      FShared: Integer;
    const Limit = 10;
  public
    procedure Plain;
    procedure Virt; virtual;
    procedure Dyn; dynamic;
    procedure Abstr; virtual; abstract;
    procedure Msg(var M); message 1;
    class procedure ClassProc;
    class procedure StaticProc; static;
    procedure Over(A: Integer); overload;
    procedure Over(const S: string); overload;
    procedure Old; deprecated;
    procedure Newer;
    procedure Conv; stdcall;
  end;

  TDerived = class(TBase)
  public
    procedure Virt; override;
  end;

  TVec = record
    X, Y: Integer;
    class operator Add(const A, B: TVec): TVec;
    class operator Subtract(const A, B: TVec): TVec;
    procedure Clear;
  end;

procedure Routine(A: Integer);
function Other(const S: string): Integer; cdecl;

implementation

procedure TBase.Plain;
begin
end;

procedure TBase.Virt;
begin
end;

procedure TBase.Dyn;
begin
end;

procedure TBase.Msg(var M);
begin
end;

class procedure TBase.ClassProc;
begin
end;

class procedure TBase.StaticProc;
begin
end;

procedure TBase.Over(A: Integer);
begin
end;

procedure TBase.Over(const S: string);
begin
end;

procedure TBase.Old;
begin
end;

procedure TBase.Newer;
begin
end;

procedure TBase.Conv;
begin
end;

procedure TDerived.Virt;
begin
  inherited;
end;

class operator TVec.Add(const A, B: TVec): TVec;
begin
  Result.X := A.X + B.X;
  Result.Y := A.Y + B.Y;
end;

class operator TVec.Subtract(const A, B: TVec): TVec;
begin
  Result.X := A.X - B.X;
  Result.Y := A.Y - B.Y;
end;

procedure TVec.Clear;
begin
  X := 0;
  Y := 0;
end;

procedure Routine(A: Integer);
begin
end;

function Other(const S: string): Integer;
begin
  Result := Length(S);
end;

end.
