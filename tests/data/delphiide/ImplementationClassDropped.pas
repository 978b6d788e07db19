unit ImplementationClassDropped;

interface

type
  TVisible = class(TObject)
  private
    FValue: Integer;
  end;

implementation

{$R *.dfm}

type
  THidden = class(TForm)
    Button1: TButton;
  end;

end.
