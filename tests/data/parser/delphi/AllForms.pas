unit AllForms;

{ One unit with every declaration form the grammar reads. It is valid Delphi 12 code. }

interface

uses
  System.SysUtils, System.Classes,
  Generics.Collections in 'Generics.Collections.pas';

const
  cMax = 10;
  cNames: array[0..1] of string = ('a', 'b');
  cMulti = '''
    first line
      second line
    ''';

resourcestring
  SHello = 'Hello';

type
  TColor = (clRed, clGreen, clBlue);
  TColors = set of TColor;
  TRange = 1..cMax;
  PInteger = ^Integer;
  TBytes4 = packed array[0..3] of Byte;
  TMyInt = type Integer;
  TArgs = array of const;

  TFoo = class;
  IBar = interface;
  TFooClass = class of TFoo;

  TNotify = procedure(Sender: TObject) of object;
  TCompare = function(const A, B: Integer): Integer; cdecl;
  TFunc<T> = reference to function(const Arg: T): Boolean;

  [Serializable]
  IBar = interface(IInterface)
    ['{6C3F2A10-0000-4000-8000-000000000001}']
    function GetValue: Integer;
    property Value: Integer read GetValue;
  end;

  TRec = packed record
    Tag: Integer;
    case Kind: Integer of
      0: (I: Integer);
      1: (D: Double; R: record X, Y: Byte; end);
  end;

  TPoint2 = record
    X, Y: Integer;
    class operator Add(const A, B: TPoint2): TPoint2;
    function Length: Double;
  end;

  TFoo = class abstract(TInterfacedObject, IBar)
  strict private
    FValue: Integer;
    FOnChange: TNotify;
    FItems: TList<string>;
    class var FCount: Integer;
  private
    function GetItem(Index: Integer): string;
    procedure SetItem(Index: Integer; const Value: string);
  protected
    procedure WMPaint(var Msg: TMessage); message WM_PAINT;
    function IBar.GetValue = GetTheValue;
    function GetTheValue: Integer; virtual; abstract;
  public
    type
      TInner = class(TObject)
        procedure Run;
      end;
    const
      cInner = 5;
  public
    constructor Create(AOwner: TComponent); overload; virtual;
    destructor Destroy; override;
    procedure Log(const S: string); overload;
    procedure Log(I: Integer); overload; inline;
    procedure Old; deprecated 'use New';
    class function Make: TFoo; static;
    function Find<T: class, constructor>(const Key: string): T;
    property Items[Index: Integer]: string read GetItem write SetItem; default;
    property Value: Integer read FValue write FValue stored False default 0;
    property OnChange: TNotify read FOnChange write FOnChange;
    class property Count: Integer read FCount;
  end;

  TFooHelper = class helper for TFoo
    procedure Help;
  end;

  TIntHelper = record helper for Integer
    function ToText: string;
  end;

  EMine = class(Exception);

function Beep(Freq, Dur: Cardinal): LongBool; stdcall; external 'kernel32.dll' name 'Beep';
procedure Global(const A: array of const); overload;
procedure Global(A: Integer); overload;

var
  GFoo: TFoo;

threadvar
  GLocal: Integer;

implementation

procedure Later; forward;

procedure Global(const A: array of const);
begin
  Later;
end;

procedure Global(A: Integer);
begin
end;

procedure Later;
const
  cLocal: array[0..1] of Integer = (1, 2);
var
  I: Integer;

  procedure Nested;
  begin
    Inc(I);
  end;

begin
  for I := Low(cLocal) to High(cLocal) do
    Nested;
  var Sum := 0;
  try
    case I of
      0: Sum := 1;
    else
      Sum := 2;
    end;
  finally
    Sum := 0;
  end;
end;

class operator TPoint2.Add(const A, B: TPoint2): TPoint2;
begin
  Result.X := A.X + B.X;
  Result.Y := A.Y + B.Y;
end;

function TPoint2.Length: Double;
begin
  Result := Sqrt(X * X + Y * Y);
end;

function TFoo.GetItem(Index: Integer): string;
begin
  Result := FItems[Index];
end;

procedure TFoo.SetItem(Index: Integer; const Value: string);
begin
  FItems[Index] := Value;
end;

procedure TFoo.WMPaint(var Msg: TMessage);
begin
  TThread.Queue(nil,
    procedure
    begin
      FValue := 1;
    end);
end;

constructor TFoo.Create(AOwner: TComponent);
begin
  inherited Create;
end;

destructor TFoo.Destroy;
begin
  inherited;
end;

procedure TFoo.Log(const S: string);
begin
end;

procedure TFoo.Log(I: Integer);
begin
end;

procedure TFoo.Old;
asm
  mov eax, 1
end;

class function TFoo.Make: TFoo;
begin
  Result := nil;
end;

function TFoo.Find<T>(const Key: string): T;
begin
  Result := nil;
end;

procedure TFoo.TInner.Run;
begin
end;

procedure TFooHelper.Help;
begin
end;

function TIntHelper.ToText: string;
begin
  Result := IntToStr(Self);
end;

initialization
  GFoo := nil;
finalization
  GFoo.Free;
end.
