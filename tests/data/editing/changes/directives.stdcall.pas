unit directives;

interface

type
  TGauge = class
  private
    FLevel: Integer; // current
    FOld: Integer platform;
    procedure Reset; stdcall;
  protected
    procedure Changed; virtual; stdcall;
    function Ratio(A, B: Integer): Double; deprecated;
  end;

procedure Measure(const Name: string);

implementation

procedure TGauge.Reset;
begin
end;

procedure TGauge.Changed;
begin
end;

function TGauge.Ratio(A, B: Integer): Double;
begin
  Result := A / B;
end;

procedure Measure(const Name: string);
begin
end;

end.
