unit AllMetrics;

interface

uses
  SysUtils, Generics.Collections;

type
  TOuter = class
  public
    type
      TInner = class
      private
      public
        procedure Method(A, B: Integer; const C: string;
          D: Double);
      end;
  private
    FValue: Integer;
  protected
  strict private
    const
  end;

  TCallback = reference to procedure;

procedure Lengthy(const D: TDictionary<string, Integer>; const Sep: string = '; ');

implementation

procedure TOuter.TInner.Method(A, B: Integer; const C: string;
  D: Double);
  procedure First;
  begin
    Sleep(7);
  end;
  procedure Second;
  begin
  end;
  procedure Third;
  begin
  end;
var
  Callback: TCallback;
  S: string;
begin
  // TODO: split this routine
  with Self, TObject.Create do
    A := 42;
  B := $1F + 1 + 0 + $1;
  D := 2.5 + 0.0;
  S := 'a hard coded string';
  Assert(S <> 'in an assertion');
  S := 'x';
  Callback := procedure
    begin
    end;
end;

procedure Lengthy(const D: TDictionary<string, Integer>; const Sep: string = '; ');
var
  I: Integer;
begin
  for I := 0 to D.Count - 1 do
    D.Add(Sep + IntToStr(I), I); // this comment makes the line longer than the limit
end;

{TODO- check the unit as a whole}

end.
