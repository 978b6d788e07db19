unit Broken;

interface

type
  TGood = class
    procedure Run;
  end;

  TBad = class
    procedure ;
    function Value: Integer;
    property Count: Integer read ;
  end;

{$REGION 'Open'}
procedure After(A: Integer);

implementation

procedure TGood.Run;
begin
end;

procedure TMissing.Run;
begin
end;

procedure After(A: Integer);
begin
end;

end.
