unit Form;

interface

type
  TForm1 = class(TForm)
    Button1: TButton;
    Timer1: TTimer;
    Label1: TLabel;
    procedure FormCreate(Sender: TObject);
    procedure FormDestroy(Sender: TObject);
    procedure Button1Click(Sender: TObject);
    procedure Unwired(Sender: TObject);
  private
    FCount: Integer;
    procedure Helper;
  public
    procedure Run;
  end;

implementation

{$R *.dfm}

procedure TForm1.FormCreate(Sender: TObject);
begin
end;

procedure TForm1.FormDestroy(Sender: TObject);
begin
end;

procedure TForm1.Button1Click(Sender: TObject);
begin
end;

  procedure TForm1.Unwired(Sender: TObject);
  begin
  end;

procedure TForm1.Helper;
begin
end;

procedure TForm1.Run;
begin
end;

end.
