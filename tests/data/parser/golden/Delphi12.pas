unit Delphi12.&Forms;

{ Every declaration form of the Delphi 12 language in one unit. It is valid Delphi 12 code. }

{$SCOPEDENUMS ON}
{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}

interface

uses
  System.SysUtils, System.Classes, System.Generics.Collections,
  {$IFDEF MSWINDOWS} Winapi.Windows, {$ENDIF}
  System.&Type in 'System.Type.pas';

const
  cPlain = 10;
  cExpr = cPlain * 2 + Ord('A');
  cTyped: Integer = 5;
  cSet = [1, 3, 5];
  cString = 'text' + #13#10 + 'more';
  cReal: Double = 1.5e3;
  cArray: array[0..2] of string = ('a', 'b', 'c');
  cMatrix: array[0..1, 0..1] of Byte = ((1, 2), (3, 4));
  cRecord: record X, Y: Integer; end = (X: 1; Y: 2);
  cPointer: Pointer = nil;
  cHandlers: array[Boolean] of function(const V: Integer): Integer = (nil, nil);
  cProcs: array[0..1] of procedure(Sender: TObject) of object = ((Code: nil; Data: nil), (Code: nil; Data: nil));
  cMulti = '''
    first line
      second line
    ''';
  cDeprecated = 1 deprecated 'use cPlain';
  cPlatform = 2 platform;
  {$IF Defined(MSWINDOWS)}
  cOsName = 'Windows';
  {$ELSE}
  cOsName = 'Other';
  {$IFEND}

resourcestring
  SHello = 'Hello';
  SFormat = 'Value %d of %s';

type
  // Simple types
  TColor = (clRed, clGreen, clBlue);
  TValued = (vA = 1, vB = 2, vC = vA + vB);
  TColors = set of TColor;
  TSmall = 0..9;
  TLetters = 'a'..'z';
  TNegative = -10..-1;
  PInteger = ^Integer;
  PPInteger = ^PInteger;
  TBytes4 = packed array[0..3] of Byte;
  TMatrix = array[0..2, 0..2] of Double;
  TDynamic = array of Integer;
  TNested = array of array of string;
  TArgs = array of const;
  TMyInt = type Integer;
  TMyString = type string;
  TShort = string[20];
  TAnsi = AnsiString;
  TCodePaged = type AnsiString(1252);
  TIntFile = file of Integer;
  TUntypedFile = file;
  TFloat = Double;
  TPointerArray = array[Byte] of Pointer;
  TTable = array[TColor] of function(P: Pointer): Int64;
  TEvents = array[0..3] of procedure(Sender: TObject) of object;
  TCallbacks = array of reference to procedure(const S: string);
  TIntArray<T> = array of T;
  TIntList = TList<Integer>;
  TStringFunc = TFunc<Integer, string>;
  TAligned = record
    A: Byte;
  end align 16;

  // Forward declarations and metaclasses
  TBase = class;
  IShape = interface;
  TBaseClass = class of TBase;

  // Procedural types
  TNotify = procedure(Sender: TObject) of object;
  TCompare = function(const A, B: Integer): Integer; cdecl;
  TPlain = procedure;
  TStdProc = procedure(Handle: THandle); stdcall;
  TFunc<T> = reference to function(const Arg: T): Boolean;
  TProc2<T1, T2> = reference to procedure(const A: T1; const B: T2);
  TOldProc = procedure; deprecated 'use TNotify';

  // Interfaces
  [Serializable]
  IShape = interface(IInterface)
    ['{6C3F2A10-0000-4000-8000-000000000001}']
    function GetArea: Double;
    procedure Draw; safecall;
    property Area: Double read GetArea;
  end;

  IShapeList<T: IShape> = interface
    function Count: Integer;
    function Get(Index: Integer): T;
    property Items[Index: Integer]: T read Get; default;
  end;

  IEnumerable<T> = interface
    function GetEnumerator: TEnumerator<T>;
  end;

  IDispatchable = dispinterface
    ['{6C3F2A10-0000-4000-8000-000000000002}']
    function Run(const Name: WideString): OleVariant; dispid 201;
    property Count: Integer readonly dispid 202;
  end;

  // Records
  TVariantRec = packed record
    Tag: Integer;
    case Kind: Integer of
      0: (I: Integer);
      1: (D: Double; R: record X, Y: Byte; end);
      2: (S: string[10]);
  end;

  TPoint2 = record
  strict private
    FX, FY: Integer;
  private
    class var FOrigin: TPoint2;
    function GetLength: Double; inline;
  public
    type
      TCoord = Integer;
    const
      cZero: Integer = 0;
    var
      Tag: NativeInt;
    constructor Create(AX, AY: Integer);
    class constructor CreateClass;
    class destructor DestroyClass;
    class function Origin: TPoint2; static;
    class operator Add(const A, B: TPoint2): TPoint2;
    class operator Implicit(const A: TPoint2): string;
    class operator Equal(const A, B: TPoint2): Boolean; inline;
    class operator Initialize(out Dest: TPoint2);
    class operator Finalize(var Dest: TPoint2);
    class operator Assign(var Dest: TPoint2; const [ref] Src: TPoint2);
    class function &&op_Inequality(const A, B: TPoint2): Boolean; static;
    procedure &Type(const &End: Integer);
    property X: Integer read FX write FX;
    property Length: Double read GetLength;
    class property Zero: TPoint2 read FOrigin;
  end;

  TCaseRecord = record
    Name: string;
    case Integer of
      0: (AsInt: Int64);
      1: (AsDouble: Double);
  end;

  TGenericRec<T> = record
    Value: T;
    function Map<U>(const F: TFunc<T, U>): TGenericRec<U>;
  end;

  TOldObject = object
    FCount: Integer;
    procedure Inc; virtual;
    constructor Init;
    destructor Done; virtual;
  end;

  // Classes
  TBase = class abstract(TInterfacedObject, IShape)
  strict private
    FValue: Integer;
    FOnChange: TNotify;
    FItems: TList<string>;
    FMap: TDictionary<string, TList<Integer>>;
    class var FCount: Integer;
    class threadvar FThreadCount: Integer;
  private
    FHandlers: array[0..1] of procedure of object;
    FRefs: array of reference to function: Integer;
    function GetItem(Index: Integer): string;
    procedure SetItem(Index: Integer; const Value: string);
  protected
    procedure WMPaint(var Msg: TMessage); message WM_PAINT;
    function IShape.GetArea = GetTheArea;
    function GetTheArea: Double; virtual; abstract;
    procedure Draw; virtual; safecall;
    procedure Changed; dynamic;
  public
    type
      TInner = class(TObject)
      public
        procedure Run;
        type
          TDeep = record
            V: Integer;
          end;
      end;
      TInnerEnum = (ieOne, ieTwo);
    const
      cInner = 5;
      cTypedInner: string = 'x';
  public
    constructor Create(AOwner: TComponent); overload; virtual;
    constructor Create; overload;
    destructor Destroy; override;
    class function Make<T: class, constructor>: T; static;
    function Find(const Name: string; out Index: Integer): Boolean; overload;
    function Find(Value: Integer): Boolean; overload; deprecated 'use Find(Name)';
    procedure Log(const Fmt: string; const Args: array of const); reintroduce;
    procedure Old; platform; experimental;
    procedure Sealed; virtual; final;
    function Untyped(var Buffer; const Data; Count: Integer): Pointer; overload; stdcall;
    function Untyped(constref Value: Integer): Pointer; stdcall; overload;
    procedure AbstractFirst; virtual; abstract;
    procedure Open(const Values: array of Integer; const Names: TArray<string> = nil);
    function Typed: TArray<TPair<string, Integer>>;
    [Test]
    [TestCase('A', '1,2')]
    procedure Attributed([Ref] const Value: Integer);
    property Items[Index: Integer]: string read GetItem write SetItem; default;
    property Value: Integer read FValue write FValue stored True default 0;
    property Count: Integer index 3 read FValue nodefault;
    property OnChange: TNotify read FOnChange write FOnChange;
    class property Total: Integer read FCount write FCount;
  published
    property Tag: Integer read FValue write FValue;
  end;

  TSealed = class sealed(TBase)
  public
    function GetTheArea: Double; override;
    procedure Draw; override;
  end;

  TEmpty = class(TBase);
  TEmptyInterface = class(TInterfacedObject, IShape);

  TGeneric<T: class; K: record; V: IShape, constructor> = class(TObject)
  private
    FList: TObjectList<T>;
  public
    procedure Add(const Item: T);
    function Get<R>(const Key: K): R;
  end;

  TBinder<T1, TResult> = class(TInterfacedObject, TFunc<T1, IEnumerable<TResult>>)
    function TFunc<T1, IEnumerable<TResult>>.Invoke = Bind;
    function Bind(const A: T1): IEnumerable<TResult>;
  end;

  TStringHelper = record helper for string
    function IsBlank: Boolean;
  end;

  TBaseHelper = class helper(TObject) for TBase
    procedure Reset;
  end;

  TAutomated = class(TBase)
  automated
    procedure AutoCall; dispid 1;
  end;

  TPacked = packed class(TObject)
    B: Byte;
  end;

  [ComponentPlatforms(pidWin32 or pidWin64)]
  TAttributed = class(TComponent, IShape)
  strict protected
    [Weak] FOwnerRef: TAttributed;
    [Unsafe] FShape: IShape;
    [volatile] FFlag: Integer;
  protected
    FImpl: IShape;
  public
    [Stored(False), Default(0)]
    property Impl: IShape read FImpl implements IShape;
    [Test] class procedure Run; virtual; abstract;
    function Convert<[Ref] T: TObject, IShape>(const [Ref] Value: T): T;
    procedure Overloaded(A: Integer); overload; stdcall;
    procedure Overloaded(A: string); stdcall; overload;
    procedure Replaced; reintroduce; overload; virtual;
    procedure Dispatched(var Message); override;
  end;

  TOldClass = class(TObject)
  end deprecated 'use TBase';

  TConditional = class(TObject)
  {$IFDEF DEBUG}
  private
    FTrace: TStrings;
  {$ENDIF}
  public
    procedure Run(A: Integer{$IFDEF DEBUG}; const Trace: string{$ENDIF});
    {$IF CompilerVersion >= 36}
    function Modern: Boolean;
    {$ELSE}
    function Legacy: Boolean;
    {$IFEND}
    property Value: Integer read {$IFDEF DEBUG}GetTraced{$ELSE}FValue{$ENDIF};
  end;

  &Type = class
    &Begin: Integer;
    procedure &End;
  end;

var
  GValue: Integer;
  GInit: Integer = 42;
  GArray: array[0..1] of Integer = (1, 2);
  GTable: array[TColor] of function(P: Pointer): Int64;
  GEvents: array[0..1] of procedure(Sender: TObject) of object;
  GRefs: array[Boolean] of reference to procedure;
  GAbsolute: Integer absolute GValue;
  &End: Integer;
  GDeprecated: Integer deprecated;

threadvar
  TThreadValue: Integer;

procedure GlobalProc(const A: Integer; var B: string; out C: Double); overload;
procedure GlobalProc; overload;
function GlobalFunc(X: Integer = 0; const Y: string = ''): Boolean; inline;
function ExternalFunc(A: Integer): Integer; stdcall; external 'kernel32.dll' name 'ExternalFuncW';
function DelayedFunc: Integer; stdcall; external 'other.dll' delayed;
procedure VarArgsProc(Fmt: PAnsiChar); cdecl; varargs; external 'c';
procedure &Begin(&Type: Integer);

implementation

{$R *.res}

type
  TLocal = class
    procedure DoIt;
  end;

procedure TLocal.DoIt;
begin
end;

constructor TPoint2.Create(AX, AY: Integer);
begin
  FX := AX;
  FY := AY;
end;

class constructor TPoint2.CreateClass;
begin
end;

class destructor TPoint2.DestroyClass;
begin
end;

function TPoint2.GetLength: Double;
begin
  Result := Sqrt(FX * FX + FY * FY);
end;

class function TPoint2.Origin: TPoint2;
begin
  Result := FOrigin;
end;

class operator TPoint2.Add(const A, B: TPoint2): TPoint2;
begin
  Result.FX := A.FX + B.FX;
end;

class operator TPoint2.Implicit(const A: TPoint2): string;
begin
  Result := '';
end;

class operator TPoint2.Equal(const A, B: TPoint2): Boolean;
begin
  Result := A.FX = B.FX;
end;

class operator TPoint2.Initialize(out Dest: TPoint2);
begin
end;

class operator TPoint2.Finalize(var Dest: TPoint2);
begin
end;

class operator TPoint2.Assign(var Dest: TPoint2; const [ref] Src: TPoint2);
begin
end;

class function TPoint2.&&op_Inequality(const A, B: TPoint2): Boolean;
begin
  Result := not (A = B);
end;

procedure TPoint2.&Type(const &End: Integer);
begin
end;

function TGenericRec<T>.Map<U>(const F: TFunc<T, U>): TGenericRec<U>;
begin
  Result.Value := F(Value);
end;

procedure TOldObject.Inc;
begin
  System.Inc(FCount);
end;

constructor TOldObject.Init;
begin
end;

destructor TOldObject.Done;
begin
end;

constructor TBase.Create(AOwner: TComponent);
var
  I: Integer;
  S: string;
const
  cLocal = 3;
  cLocalArray: array[0..1] of function: Integer = (nil, nil);
type
  TLocalRec = record
    A: Integer;
  end;
label
  Done;

  procedure Nested(X: Integer);
  var
    Y: Integer;
  begin
    Y := X;
  end;

begin
  inherited Create;
  for var K := 0 to 9 do
    Nested(K);
  var Inline: Integer := 5;
  var Inferred := 'text';
  const InlineConst = 7;
  S := '''
    multi-line
    string
    ''';
  if Inline > InlineConst then
    goto Done;
  Done:
end;

constructor TBase.Create;
begin
  Create(nil);
end;

destructor TBase.Destroy;
begin
  inherited;
end;

class function TBase.Make<T>: T;
begin
  Result := T.Create;
end;

function TBase.Find(const Name: string; out Index: Integer): Boolean;
begin
  Index := -1;
  Result := False;
end;

function TBase.Find(Value: Integer): Boolean;
begin
  Result := Value = FValue;
end;

function TBase.GetItem(Index: Integer): string;
begin
  Result := FItems[Index];
end;

procedure TBase.SetItem(Index: Integer; const Value: string);
begin
  FItems[Index] := Value;
end;

procedure TBase.WMPaint(var Msg: TMessage);
begin
end;

procedure TBase.Draw;
begin
end;

procedure TBase.Changed;
var
  Handler: TProc;
begin
  Handler :=
    procedure
    begin
      if Assigned(FOnChange) then
        FOnChange(Self);
    end;
  Handler();
end;

procedure TBase.Log(const Fmt: string; const Args: array of const);
begin
end;

procedure TBase.Old;
begin
end;

procedure TBase.Sealed;
begin
end;

function TBase.Untyped(var Buffer; const Data; Count: Integer): Pointer;
begin
  Result := @Buffer;
end;

function TBase.Untyped(constref Value: Integer): Pointer;
begin
  Result := nil;
end;

procedure TBase.Open(const Values: array of Integer; const Names: TArray<string>);
begin
end;

function TBase.Typed: TArray<TPair<string, Integer>>;
begin
  Result := nil;
end;

function TAttributed.Convert<T>(const [Ref] Value: T): T;
begin
  Result := Value;
end;

procedure TAttributed.Overloaded(A: Integer);
begin
end;

procedure TAttributed.Overloaded(A: string);
begin
end;

procedure TAttributed.Replaced;
begin
end;

procedure TAttributed.Dispatched(var Message);
begin
end;

procedure TBase.Attributed(const Value: Integer);
begin
end;

procedure TBase.TInner.Run;
begin
end;

function TSealed.GetTheArea: Double;
begin
  Result := 0;
end;

procedure TSealed.Draw;
begin
end;

procedure TGeneric<T, K, V>.Add(const Item: T);
begin
  FList.Add(Item);
end;

function TGeneric<T, K, V>.Get<R>(const Key: K): R;
begin
  Result := Default(R);
end;

function TBinder<T1, TResult>.Bind(const A: T1): IEnumerable<TResult>;
begin
  Result := nil;
end;

function TStringHelper.IsBlank: Boolean;
begin
  Result := Self.Trim = '';
end;

procedure TBaseHelper.Reset;
begin
end;

procedure TAutomated.AutoCall;
begin
end;

procedure &Type.&End;
begin
end;

procedure GlobalProc(const A: Integer; var B: string; out C: Double);
begin
end;

procedure GlobalProc;
begin
end;

function GlobalFunc(X: Integer; const Y: string): Boolean;
begin
  Result := X > 0;
end;

function ExternalFunc(A: Integer): Integer; external 'kernel32.dll' name 'ExternalFuncW';

procedure &Begin(&Type: Integer);
begin
end;

procedure AsmProc; assembler;
asm
  MOV EAX, 1
end;

exports
  GlobalFunc,
  GlobalProc(const A: Integer; var B: string; out C: Double) name 'GlobalProc1';

initialization
  GValue := 1;
  TThread.Queue(nil,
    procedure
    begin
      GValue := 2;
    end);

finalization
  GValue := 0;

end.
