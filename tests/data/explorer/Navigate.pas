unit Navigate;

interface

uses
  Classes;

type
  TFirst = class
  public
    procedure Start;
  end;

  TNavigator = class(TObject)
  private
    FSecret: Integer;
    procedure Hidden;
  public
    Count: Integer;
    procedure Walk(Steps: Integer);
    function Distance: Integer;
    property Secret: Integer read FSecret write FSecret;
    property OnStep: TNotifyEvent read FOnStep write FOnStep;
  end;

implementation

procedure TFirst.Start;
begin
end;

procedure TNavigator.Hidden;
begin
  FSecret := 0;
end;

procedure TNavigator.Walk(Steps: Integer);

  procedure StepOnce;
  begin
    Inc(Count);
  end;

var
  I: Integer;
begin
  for I := 1 to Steps do
    StepOnce;
end;

function TNavigator.Distance: Integer;
begin
    
  Result := Count;
end;

end.
