unit FormUnit;

interface

type
  TForm1 = class(TForm)
    Button1: TButton;
    Timer1: TTimer;
    procedure Button1Click(Sender: TObject);
    procedure Helper;
  private
    FCount: Integer;
  end;

implementation

procedure TForm1.Button1Click(Sender: TObject);
begin
end;

procedure TForm1.Helper;
begin
end;

end.
