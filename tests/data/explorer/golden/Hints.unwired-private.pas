unit FormUnit;
interface
uses Forms, StdCtrls;
type
  TForm1 = class(TForm)
    Button1: TButton;
    procedure Button1Click(Sender: TObject);
  private
    procedure Lost(Sender: TObject);
    procedure Unwired(Sender: TObject);
  end;

  TForm2 = class(TForm)
    procedure Other(Sender: TObject);
  end;
implementation
procedure TForm1.Button1Click(Sender: TObject);
begin
end;
procedure TForm1.Unwired(Sender: TObject);
begin
end;
procedure TForm1.Lost(Sender: TObject);
begin
end;
procedure TForm2.Other(Sender: TObject);
begin
end;
end.
