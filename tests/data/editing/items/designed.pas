unit Designed;

interface

type
  TForm1 = class(TForm)
    Button1: TButton;
    FState: Integer;
    procedure Button1Click(Sender: TObject);
    procedure FormShow(Sender: TObject);
    procedure Helper;
  end;

  TFoo = class
  private
    FCount: Integer;
    function GetCount: Integer;
    procedure SetCount(Value: Integer);
  public
    property Count: Integer read GetCount write SetCount;
  end;

implementation

procedure TForm1.Button1Click(Sender: TObject);
begin
end;

procedure TForm1.FormShow(Sender: TObject);
begin
end;

procedure TForm1.Helper;
begin
end;

function TFoo.GetCount: Integer;
begin
  Result := FCount;
end;

procedure TFoo.SetCount(Value: Integer);
begin
  FCount := Value;
end;

end.
