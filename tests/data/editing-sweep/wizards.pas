unit wizards;
// A unit for the code wizards of the sweep: a uses clause, a string literal, a construction and
// a with statement in a method's body.

{$mode delphi}

interface

uses
  Classes, SysUtils;

type
  TPoint2 = record
    X, Y: Integer;
  end;

  TNamer = class
  private
    FName: string;
    FOrigin: TPoint2;
  public
    procedure Name;
    procedure Center;
  end;

implementation

procedure TNamer.Name;
var
  List: TStringList;
begin
  List := TStringList.Create;
  List.Add(FName);
  FName := 'unnamed';
end;

procedure TNamer.Center;
begin
  with FOrigin do
  begin
    X := 0;
    Y := 0;
  end;
end;

end.
