unit Explorer;

interface

uses
  Classes, Forms, StdCtrls;

type
  IShape = interface
    ['{6A1E4D0B-2B7C-4C3A-9F21-5B0E1C7D8A11}']
    function Area: Double;
    procedure Draw;
  end;

  TPoint2 = record
    X, Y: Integer;
    function Length: Double;
  end;

  TOuter = class(TInterfacedObject, IShape)
  public type
    TInner = class
    private
      FValue: Integer;
    public
      procedure Reset;
      property Value: Integer read FValue write FValue;
    end;
  private
    FName: string;
    FInner: TInner;
    FOnChange: TNotifyEvent;
    procedure SetName(const Value: string);
  protected
    procedure Changed; virtual;
  public
    constructor Create;
    function Area: Double;
    procedure Draw;
    property Name: string read FName write SetName;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
  end;

  TMainForm = class(TForm)
    OkButton: TButton;
    procedure FormCreate(Sender: TObject);
    procedure OkButtonClick(Sender: TObject);
  private
    FCount: Integer;
  public
    procedure Run;
  end;

procedure Global;

implementation

procedure Global;
begin
end;

function TPoint2.Length: Double;
begin
  Result := Sqrt(X * X + Y * Y);
end;

procedure TOuter.TInner.Reset;
begin
  FValue := 0;
end;

constructor TOuter.Create;
begin
  inherited Create;
end;

procedure TOuter.SetName(const Value: string);
begin
  FName := Value;
  Changed;
end;

procedure TOuter.Changed;
begin
end;

function TOuter.Area: Double;
begin
  Result := 0;
end;

procedure TOuter.Draw;
begin
end;

procedure TMainForm.FormCreate(Sender: TObject);
begin
end;

procedure TMainForm.OkButtonClick(Sender: TObject);
begin
end;

procedure TMainForm.Run;
begin
end;

end.
