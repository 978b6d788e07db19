unit HighestScore;

interface

type
  TThree = class(TCustomForm)
    A: TLabel;
    B: TLabel;
    procedure C(Sender: TObject);
  end;

  TFive = class(TCustomForm)
    A: TLabel;
    B: TLabel;
    C: TLabel;
    procedure D(Sender: TObject);
    procedure E(Sender: TObject);
  private
    FHidden: Integer;
  end;

implementation

{$R *.dfm}

procedure TThree.C(Sender: TObject);
begin
end;

procedure TFive.D(Sender: TObject);
begin
end;

procedure TFive.E(Sender: TObject);
begin
end;

end.
