unit Hints;

interface

uses
  Classes, SysUtils;

type
  TWrapped = class
  protected
    procedure Kept;
  public
    procedure Plain;
    procedure Wrapped(A: Integer;
      B: Integer);
  end;

  TUnsortedA = class
  private
    FA: Integer;
  public
    procedure SecondA;
    procedure Zeta;
    property A: Integer read FA;
  end;

  TUnsortedB = class
  private
    FB: Integer;
  public
    procedure Omega;
    procedure SecondB;
    property B: Integer read FB;
  end;

  TUser = class
  public
    procedure Count;
    procedure Run;
  end;

implementation

procedure TWrapped.Kept;
begin
end;

procedure TWrapped.Plain;
begin
end;

procedure TWrapped.Wrapped(A: Integer; B: Integer);
begin
end;

procedure TUnsortedA.SecondA;
begin
end;

procedure TUnsortedA.Zeta;
begin
end;

procedure TUnsortedB.Omega;
begin
end;

procedure TUnsortedB.SecondB;
begin
end;

procedure TUser.Count;
begin
  Sleep(5);
end;

procedure TUser.Run;
var
  L: TStringList;
begin
  L := TStringList.Create;
  with L do
    Add('Hello');
  L.Add('World');
  L.Free;
end;

end.
