unit NoCandidate;

interface

type
  TFirst = class(TObject)
  private
    FValue: Integer;
  end;

  TSecond = class(TCustomForm)
  public
    procedure Work;
  end;

implementation

{$R *.dfm}

procedure TSecond.Work;
begin
end;

end.
