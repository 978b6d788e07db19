unit positions;

interface

type
  TSorted = class
  public
    procedure A;
    procedure C;
  end;

  TUnsorted = class
  public
    procedure C;
    procedure A;
  end;

  TKinds = class
  public
    constructor Create;
    procedure Run;
    function Calc: Integer;
  end;

  TEvents = class
  private
    FOnChange: TNotifyEvent;
  public
    procedure Run;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
  end;

  TNoMethods = class
  public
    property Value: Integer read FValue;
  end;

  TVis = class
  private
    FA: Integer;
  published
    property B: Integer read FA;
  end;

  TOld = class(TBase) deprecated 'use TNew'; // legacy

implementation

procedure TSorted.A;
begin
end;

procedure TUnsorted.C;
begin
end;

procedure TSorted.C;
begin
end;

end.
