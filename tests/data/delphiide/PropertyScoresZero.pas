unit PropertyScoresZero;

interface

type
  TWithProperty = class(TCustomForm)
    property Caption;
    A: TLabel;
    B: TLabel;
    C: TLabel;
  end;

  TTwo = class(TCustomForm)
    A: TLabel;
  end;

implementation

{$R *.dfm}

end.
