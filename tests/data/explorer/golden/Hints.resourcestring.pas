unit Hints;

interface

uses
  Classes, SysUtils;

type
  TWrapped = class
  public
    procedure Wrapped(A: Integer;
      B: Integer);
    procedure Plain;
  private
  protected
    procedure Kept;
  end;

  TUnsortedA = class
  private
    FA: Integer;
  public
    procedure Zeta;
    property A: Integer read FA;
    procedure SecondA;
  end;

  TUnsortedB = class
  private
    FB: Integer;
  public
    procedure Omega;
    property B: Integer read FB;
    procedure SecondB;
  end;

  TUser = class
  public
    procedure Run;
    procedure Count;
  end;

implementation

resourcestring
  SWorld = 'World';

procedure TWrapped.Wrapped(A: Integer; B: Integer);
begin
end;

procedure TWrapped.Plain;
begin
end;

procedure TWrapped.Kept;
begin
end;

procedure TUnsortedA.Zeta;
begin
end;

procedure TUnsortedA.SecondA;
begin
end;

procedure TUnsortedB.Omega;
begin
end;

procedure TUnsortedB.SecondB;
begin
end;

procedure TUser.Run;
var
  L: TStringList;
begin
  L := TStringList.Create;
  with L do
    Add('Hello');
  L.Add(SWorld);
  L.Free;
end;

procedure TUser.Count;
begin
  Sleep(5);
end;

end.
