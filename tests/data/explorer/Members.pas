unit Members;

interface

type
  TNotifyEvent = procedure(Sender: TObject) of object;

  TControlBase = class
  private
    FCaption: string;
    FOnChange: TNotifyEvent;
    FOnClick: TNotifyEvent;
    FOnScroll: TNotifyEvent;
    function GetCaption: string;
    procedure SetCaption(const Value: string);
  protected
    procedure DoChange; virtual;
    procedure DoClick; virtual;
    procedure HandleClick; virtual;
    procedure DoScroll(Delta: Integer); virtual;
    constructor DoScrollTo;
  public
    procedure Apply;
    property Caption: string read GetCaption write SetCaption;
  published
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
    property OnClick: TNotifyEvent read FOnClick write FOnClick;
    property OnScroll: TNotifyEvent read FOnScroll write FOnScroll;
  end;

  TDerivedControl = class(TControlBase)
  protected
    procedure DoChange; override;
  published
    property OnChange;
  end;

  TVariantRec = record
    Tag: Integer;
    Name: string;
    case Kind: Integer of
      0: (I: Integer);
      1: (S: Single);
  end;

procedure GlobalProc;
function GlobalFunc: Integer;

implementation

procedure Helper;
begin
end;

function GlobalFunc: Integer;
begin
  Result := 0;
end;

procedure TControlBase.Apply;

  procedure Outer1;

    procedure Inner1;
    begin
    end;

  begin
    Inner1;
  end;

  procedure Outer2;
  begin
  end;

begin
  Outer1;
  Outer2;
end;

procedure TControlBase.DoScroll(Delta: Integer);
begin
end;

procedure TControlBase.DoClick;
begin
end;

procedure TControlBase.DoChange;
begin
end;

function TControlBase.GetCaption: string;
begin
  Result := FCaption;
end;

procedure TControlBase.SetCaption(const Value: string);
begin
  FCaption := Value;
end;

procedure TControlBase.HandleClick;
begin
end;

constructor TControlBase.DoScrollTo;
begin
end;

procedure TDerivedControl.DoChange;
begin
end;

procedure GlobalProc;

  procedure LocalOfGlobal;
  begin
  end;

begin
end;

end.
