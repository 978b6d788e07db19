unit PublishedMembersWin;

interface

type
  TPlain = class(TObject)
  private
    FValue: Integer;
  public
    procedure Work;
  end;

  TMain = class(TCustomForm)
    Label1: TLabel;
  private
    FCount: Integer;
  end;

implementation

{$R *.dfm}

procedure TPlain.Work;
begin
end;

end.
