unit Refactor;

interface

type
  TRunParams = class(TObject)
  private
    FA: Integer;
    FB: string;
  public
    property A: Integer read FA write FA;
    property B: string read FB write FB;
  end;

  TFoo = class
  public
    procedure Run(A: Integer; B: string; RunParams: TRunParams); // entry
    procedure Stop;
  end;

  TPoint2 = record
    X: Integer;
  end;

procedure Tagged([Ref] A: Integer);

implementation

procedure TFoo.Run(A: Integer; B: string; RunParams: TRunParams);
begin
  Writeln(A, B);
end;

procedure TFoo.Stop;
begin
end;

procedure Tagged([Ref] A: Integer);
begin
end;

end.
