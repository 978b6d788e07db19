unit NoDirective;

interface

type
  TMainForm = class(TForm)
    Button1: TButton;
    procedure Button1Click(Sender: TObject);
  end;

implementation

procedure TMainForm.Button1Click(Sender: TObject);
begin
end;

end.
