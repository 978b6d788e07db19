// Renames of members through every use the model can type: through pointers to a record (with
// and without "^"), global variables of the type, locals declared "absolute", elements of
// generic lists and arrays; uses in include files of either branch of a conditional; overloads
// beside an inherited one of another unit. Each result is judged by Free Pascal: the unit
// compiles after the rename, or the rename refused and changed nothing.
#include "support/FpcCompile.h"
#include "Editing/RealCodeFixture.h"
#include "Engine/ClassItems.h"
#include "World/Kyx.Exceptions.h"
#include "support/TempDir.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace kyx::test {
namespace rename_uses {

class RenameUsesTest : public RealCodeFixture {
protected:
  // Whether the buffer compiles as the unit Name, with Companions beside it.
  ::testing::AssertionResult Compiles(const QString& Name, const QMap<QString, QString>& Companions = {},
                                      const QStringList& ExtraArgs = {}) const {
    if (!FpcAvailable()) return ::testing::AssertionSuccess() << "fpc not installed";
    const TFpcResult r = FpcCompile(Lines(), Name, Companions, ExtraArgs);
    if (r.Compiled) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << r.Output.toStdString() << "\n--- text ---\n"
                                         << Lines().join(u'\n').toStdString();
  }
  void SetUp() override {
    RealCodeFixture::SetUp();
    if (!FpcAvailable()) GTEST_SKIP() << "Free Pascal (fpc) is not installed: the results cannot be compiled";
  }
};

// How often Word stands in Lines as a whole identifier (case-insensitive, as Pascal reads it).
int Occurrences(const QStringList& Lines, const QString& Word) {
  const QRegularExpression re(QStringLiteral("\\b%1\\b").arg(Word), QRegularExpression::CaseInsensitiveOption);
  int count = 0;
  for (const QString& line : Lines) count += static_cast<int>(line.count(re));
  return count;
}

const QStringList PointerUnit = {
    QStringLiteral("unit ptrexp;"),
    QStringLiteral("interface"),
    QStringLiteral("type"),
    QStringLiteral("  PItem = ^TItem;"),
    QStringLiteral("  TItem = record"),
    QStringLiteral("    Key: Integer;"),
    QStringLiteral("    Next: PItem;"),
    QStringLiteral("  end;"),
    QStringLiteral("  TItems = array[0..3] of TItem;"),
    QStringLiteral("  PItems = ^TItems;"),
    QStringLiteral("function SumKeys(First: PItem): Integer;"),
    QStringLiteral("implementation"),
    QStringLiteral("function SumKeys(First: PItem): Integer;"),
    QStringLiteral("var"),
    QStringLiteral("  p: PItem;"),
    QStringLiteral("  q: ^TItem;"),
    QStringLiteral("  all: PItems;"),
    QStringLiteral("begin"),
    QStringLiteral("  Result := 0;"),
    QStringLiteral("  p := First;"),
    QStringLiteral("  q := First;"),
    QStringLiteral("  while p <> nil do"),
    QStringLiteral("  begin"),
    QStringLiteral("    Result := Result + p^.Key + p.Key + q.Key;"),
    QStringLiteral("    p := p.Next;"),
    QStringLiteral("  end;"),
    QStringLiteral("  if (First <> nil) and (First.Next <> nil) then"),
    QStringLiteral("    Result := Result + First.Next.Key + First^.Next^.Key;"),
    QStringLiteral("  all := nil;"),
    QStringLiteral("  if all <> nil then"),
    QStringLiteral("    Result := all^[0].Key + all^[1].Next^.Key;"),
    QStringLiteral("end;"),
    QStringLiteral("end."),
};

const QStringList GlobalUnit = {
    QStringLiteral("unit glob;"),
    QStringLiteral("interface"),
    QStringLiteral("type"),
    QStringLiteral("  TCounter = class"),
    QStringLiteral("  public"),
    QStringLiteral("    Total: Integer;"),
    QStringLiteral("    procedure Bump;"),
    QStringLiteral("  end;"),
    QStringLiteral("var"),
    QStringLiteral("  Shared, Other: TCounter;"),
    QStringLiteral("procedure BumpShared;"),
    QStringLiteral("implementation"),
    QStringLiteral("var"),
    QStringLiteral("  Spare: TCounter = nil;"),
    QStringLiteral("  Counters: array[0..1] of TCounter;"),
    QStringLiteral("procedure TCounter.Bump;"),
    QStringLiteral("begin"),
    QStringLiteral("  Inc(Total);"),
    QStringLiteral("end;"),
    QStringLiteral("procedure BumpShared;"),
    QStringLiteral("begin"),
    QStringLiteral("  Shared.Bump;"),
    QStringLiteral("  Shared.Total := Shared.Total + Other.Total;"),
    QStringLiteral("  if Spare <> nil then Spare.Bump;"),
    QStringLiteral("  Counters[1].Bump;"),
    QStringLiteral("end;"),
    QStringLiteral("end."),
};

const QStringList AbsoluteUnit = {
    QStringLiteral("unit absol;"),
    QStringLiteral("interface"),
    QStringLiteral("type"),
    QStringLiteral("  TShape = class"),
    QStringLiteral("  public"),
    QStringLiteral("    Size: Integer;"),
    QStringLiteral("    procedure Grow;"),
    QStringLiteral("  end;"),
    QStringLiteral("procedure GrowIt(Sender: TObject);"),
    QStringLiteral("implementation"),
    QStringLiteral("procedure TShape.Grow;"),
    QStringLiteral("begin"),
    QStringLiteral("  Inc(Size);"),
    QStringLiteral("end;"),
    QStringLiteral("procedure GrowIt(Sender: TObject);"),
    QStringLiteral("var"),
    QStringLiteral("  Shape: TShape absolute Sender;"),
    QStringLiteral("  Count: Integer;"),
    QStringLiteral("begin"),
    QStringLiteral("  Count := 2;"),
    QStringLiteral("  Shape.Grow;"),
    QStringLiteral("  Shape.Size := Shape.Size * Count;"),
    QStringLiteral("  (Sender as TShape).Grow;"),
    QStringLiteral("  (Sender as TShape).Size := (Sender as TShape).Size + 1;"),
    QStringLiteral("end;"),
    QStringLiteral("end."),
};

const QStringList ListUnit = {
    QStringLiteral("unit nodes;"),
    QStringLiteral("interface"),
    QStringLiteral("uses"),
    QStringLiteral("  Generics.Collections;"),
    QStringLiteral("type"),
    QStringLiteral("  TNode = class"),
    QStringLiteral("  private"),
    QStringLiteral("    FChildNodes: TObjectList<TNode>;"),
    QStringLiteral("    FSpare: array of TNode;"),
    QStringLiteral("  public"),
    QStringLiteral("    constructor Create;"),
    QStringLiteral("    destructor Destroy; override;"),
    QStringLiteral("    function Clone: TNode;"),
    QStringLiteral("  end;"),
    QStringLiteral("implementation"),
    QStringLiteral("constructor TNode.Create;"),
    QStringLiteral("begin"),
    QStringLiteral("  inherited Create;"),
    QStringLiteral("  FChildNodes := TObjectList<TNode>.Create(True);"),
    QStringLiteral("end;"),
    QStringLiteral("destructor TNode.Destroy;"),
    QStringLiteral("begin"),
    QStringLiteral("  FChildNodes.Free;"),
    QStringLiteral("  inherited Destroy;"),
    QStringLiteral("end;"),
    QStringLiteral("function TNode.Clone: TNode;"),
    QStringLiteral("var"),
    QStringLiteral("  i: Integer;"),
    QStringLiteral("  Copies: TList<TNode>;"),
    QStringLiteral("begin"),
    QStringLiteral("  Result := TNode.Create;"),
    QStringLiteral("  Copies := TList<TNode>.Create;"),
    QStringLiteral("  for i := 0 to FChildNodes.Count - 1 do"),
    QStringLiteral("    Result.FChildNodes.Add(FChildNodes[i].Clone);"),
    QStringLiteral("  for i := 0 to High(FSpare) do"),
    QStringLiteral("    FSpare[i].Clone.Free;"),
    QStringLiteral("  if FChildNodes.Count > 0 then"),
    QStringLiteral("    Copies.Add(FChildNodes.Items[0].Clone);"),
    QStringLiteral("  if Copies.Count > 0 then"),
    QStringLiteral("    Copies[0].Clone.Free;"),
    QStringLiteral("  Copies.Free;"),
    QStringLiteral("end;"),
    QStringLiteral("end."),
};

const QStringList WithUnit = {
    QStringLiteral("unit withs;"),
    QStringLiteral("interface"),
    QStringLiteral("type"),
    QStringLiteral("  PCell = ^TCell;"),
    QStringLiteral("  TCell = record"),
    QStringLiteral("    Value: Integer;"),
    QStringLiteral("    Link: PCell;"),
    QStringLiteral("  end;"),
    QStringLiteral("  TGrid = class"),
    QStringLiteral("  public"),
    QStringLiteral("    Cells: array of TCell;"),
    QStringLiteral("    Value: Integer;"),
    QStringLiteral("    procedure Fill;"),
    QStringLiteral("  end;"),
    QStringLiteral("implementation"),
    QStringLiteral("procedure TGrid.Fill;"),
    QStringLiteral("var"),
    QStringLiteral("  p: PCell;"),
    QStringLiteral("begin"),
    QStringLiteral("  SetLength(Cells, 2);"),
    QStringLiteral("  with Cells[0] do"),
    QStringLiteral("  begin"),
    QStringLiteral("    Value := 1;"),
    QStringLiteral("    Link := @Cells[1];"),
    QStringLiteral("  end;"),
    QStringLiteral("  p := Cells[0].Link;"),
    QStringLiteral("  with p^ do Value := Value + 1;"),
    QStringLiteral("  with Self do Value := 2;"),
    QStringLiteral("  Self.Value := 3;"),
    QStringLiteral("  Value := 4;"),
    QStringLiteral("end;"),
    QStringLiteral("end."),
};

// A property whose heading the rename writes anew over fewer lines, used below it.
const QStringList PropertyUnit = {
    QStringLiteral("unit props;"),
    QStringLiteral("interface"),
    QStringLiteral("type"),
    QStringLiteral("  TMeter = class"),
    QStringLiteral("  private"),
    QStringLiteral("    FTotal: Integer;"),
    QStringLiteral("    function GetTotal: Integer;"),
    QStringLiteral("    procedure SetTotal(Value: Integer);"),
    QStringLiteral("  public"),
    QStringLiteral("    property Total: Integer"),
    QStringLiteral("      read GetTotal"),
    QStringLiteral("      write SetTotal;"),
    QStringLiteral("    procedure Add(N: Integer);"),
    QStringLiteral("  end;"),
    QStringLiteral("implementation"),
    QStringLiteral("function TMeter.GetTotal: Integer;"),
    QStringLiteral("begin"),
    QStringLiteral("  Result := FTotal;"),
    QStringLiteral("end;"),
    QStringLiteral("procedure TMeter.SetTotal(Value: Integer);"),
    QStringLiteral("begin"),
    QStringLiteral("  FTotal := Value;"),
    QStringLiteral("end;"),
    QStringLiteral("procedure TMeter.Add(N: Integer);"),
    QStringLiteral("begin"),
    QStringLiteral("  Total := Total + N;"),
    QStringLiteral("  if Total > 10 then"),
    QStringLiteral("    Total := 0;"),
    QStringLiteral("end;"),
    QStringLiteral("end."),
};

TEST_F(RenameUsesTest, AMemberIsRenamedThroughEveryUseTheModelCanType) {
  const struct {
    const char* Name;
    const QStringList* Unit;  // nullptr: ptrrec.pas of the real-code units
    const char* File;
    const char* Class;
    const char* Member;
    int Kept = 0;  // occurrences that are another member's
  } cases[] = {
      {"a field through a pointer parameter and a global variable", nullptr, "ptrrec.pas", "TBucket", "Hash"},
      // TGrid's own Value stays: its declaration, "with Self do", Self.Value and Value alone in
      // its method.
      {"a field inside with statements over the record", &WithUnit, "withs.pas", "TCell", "Value", 4},
      {"a pointer field inside a with statement", &WithUnit, "withs.pas", "TCell", "Link"},
      {"a property whose heading spans three lines", &PropertyUnit, "props.pas", "TMeter", "Total"},
      {"a field through pointers with and without ^", &PointerUnit, "ptrexp.pas", "TItem", "Key"},
      {"a pointer field along a chain", &PointerUnit, "ptrexp.pas", "TItem", "Next"},
      {"a field through global variables", &GlobalUnit, "glob.pas", "TCounter", "Total"},
      {"a method through global variables and an array of them", &GlobalUnit, "glob.pas", "TCounter", "Bump"},
      {"a field through an absolute local and as-casts", &AbsoluteUnit, "absol.pas", "TShape", "Size"},
      {"a method through an absolute local and an as-cast", &AbsoluteUnit, "absol.pas", "TShape", "Grow"},
      {"a method through elements of generic lists and arrays", &ListUnit, "nodes.pas", "TNode", "Clone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Unit)
      LinkText(*c.Unit);
    else
      LinkRealCode(QString::fromUtf8(c.File));
    const QString file = QString::fromUtf8(c.File);
    ASSERT_TRUE(Compiles(file)) << "the unit as it is";
    const QStringList before = Lines();
    const QString oldName = QString::fromUtf8(c.Member);
    const QString newName = oldName + QStringLiteral("Kx");
    const int uses = Occurrences(before, oldName);
    TCodeItem* item = Member(QString::fromUtf8(c.Class), oldName);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->RenameItem(item, oldName, newName); }), QString());
    const QStringList lines = Lines();
    EXPECT_EQ(Occurrences(lines, oldName), c.Kept) << lines.join(u'\n').toStdString();
    EXPECT_EQ(Occurrences(lines, newName), uses - c.Kept);
    EXPECT_TRUE(Compiles(file));
  }
}

TEST_F(RenameUsesTest, AUseThroughAVariableOfAnotherUnitRefusesTheRenameBeforeAnyChange) {
  // CurrentGauge is declared by a unit that the implementation uses: the model cannot type it.
  const QStringList unit = {
      QStringLiteral("unit meter;"),
      QStringLiteral("interface"),
      QStringLiteral("type"),
      QStringLiteral("  TGauge = class"),
      QStringLiteral("  public"),
      QStringLiteral("    Level: Integer;"),
      QStringLiteral("    Limit: Integer;"),
      QStringLiteral("  end;"),
      QStringLiteral("procedure Show;"),
      QStringLiteral("implementation"),
      QStringLiteral("uses"),
      QStringLiteral("  meterstate;"),
      QStringLiteral("procedure Show;"),
      QStringLiteral("begin"),
      QStringLiteral("  CurrentGauge.Level := 1;"),
      QStringLiteral("end;"),
      QStringLiteral("end."),
  };
  const QMap<QString, QString> state{
      {QStringLiteral("meterstate.pas"),
       QStringLiteral("unit meterstate;\ninterface\nuses meter;\nvar\n  CurrentGauge: TGauge;\nimplementation\nend.\n")}};
  LinkText(unit);
  ASSERT_TRUE(Compiles(QStringLiteral("meter.pas"), state));
  TCodeItem* level = Member(QStringLiteral("TGauge"), QStringLiteral("Level"));
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->RenameItem(level, QStringLiteral("Level"), QStringLiteral("Height")); }),
            QStringLiteral("Cannot rename Level: line 15 uses the name after CurrentGauge, which the rename cannot follow"));
  EXPECT_TRUE(SameLines(unit, Lines()));
  // Limit is used nowhere else: renamed.
  TCodeItem* limit = Member(QStringLiteral("TGauge"), QStringLiteral("Limit"));
  ASSERT_NE(limit, nullptr);
  EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->RenameItem(limit, QStringLiteral("Limit"), QStringLiteral("Bound")); }),
            QString());
  EXPECT_TRUE(Compiles(QStringLiteral("meter.pas"), state));
}

// --- include files ------------------------------------------------------------------------------

const QStringList PlatformUnit = {
    QStringLiteral("unit incplat;"),
    QStringLiteral("interface"),
    QStringLiteral("type"),
    QStringLiteral("  TPort = class"),
    QStringLiteral("  public"),
    QStringLiteral("    Speed: Integer;"),
    QStringLiteral("    Parity: Integer;"),
    QStringLiteral("  end;"),
    QStringLiteral("procedure Tune(P: TPort);"),
    QStringLiteral("implementation"),
    QStringLiteral("{$ifdef WINDOWS}"),
    QStringLiteral("{$i incplat_win.inc}"),
    QStringLiteral("{$else}"),
    QStringLiteral("{$include incplat_unix.inc}"),
    QStringLiteral("{$endif}"),
    QStringLiteral("end."),
};

TEST_F(RenameUsesTest, AUseInTheIncludeFileOfEitherBranchOfAConditionalRefusesTheRename) {
  // Either include file holds Tune; the one that is not compiled here still has to compile
  // for the other platform.
  const QByteArray uses = "procedure Tune(P: TPort);\nbegin\n  P.Speed := 9600;\nend;\n";
  const QByteArray none = "procedure Tune(P: TPort);\nbegin\nend;\n";
  const struct {
    const char* Name;
    QByteArray Windows;
    QByteArray Unix;
    const char* File;  // the include file the refusal names
  } cases[] = {
      {"used in the branch of another platform", uses, none, "incplat_win.inc"},
      {"used in the branch compiled here", none, uses, "incplat_unix.inc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    dir.Write(QStringLiteral("incplat_win.inc"), c.Windows);
    dir.Write(QStringLiteral("incplat_unix.inc"), c.Unix);
    LinkText(PlatformUnit, dir.File(QStringLiteral("incplat.pas")));
    const QMap<QString, QString> includes{{QStringLiteral("incplat_win.inc"), QString::fromUtf8(c.Windows)},
                                          {QStringLiteral("incplat_unix.inc"), QString::fromUtf8(c.Unix)}};
    ASSERT_TRUE(Compiles(QStringLiteral("incplat.pas"), includes));
    ASSERT_TRUE(Compiles(QStringLiteral("incplat.pas"), includes, {QStringLiteral("-dWINDOWS")}));
    TCodeItem* speed = Member(QStringLiteral("TPort"), QStringLiteral("Speed"));
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->RenameItem(speed, QStringLiteral("Speed"), QStringLiteral("Baud")); }),
              QStringLiteral("Cannot rename Speed: the include file %1 uses the name").arg(QString::fromUtf8(c.File)));
    EXPECT_TRUE(SameLines(PlatformUnit, Lines()));
    // A member that neither include file names is renamed, and both platforms still compile.
    TCodeItem* parity = Member(QStringLiteral("TPort"), QStringLiteral("Parity"));
    ASSERT_NE(parity, nullptr);
    EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->RenameItem(parity, QStringLiteral("Parity"), QStringLiteral("Check")); }),
              QString());
    EXPECT_EQ(Occurrences(Lines(), QStringLiteral("Check")), 1);
    EXPECT_TRUE(Compiles(QStringLiteral("incplat.pas"), includes));
    EXPECT_TRUE(Compiles(QStringLiteral("incplat.pas"), includes, {QStringLiteral("-dWINDOWS")}));
  }
}

// --- overloads --------------------------------------------------------------------------------------

const QStringList OverloadUnit = {
    QStringLiteral("unit ovl;"),
    QStringLiteral("interface"),
    QStringLiteral("uses"),
    QStringLiteral("  Classes;"),
    QStringLiteral("type"),
    QStringLiteral("  TNamedList = class(TStringList)"),
    QStringLiteral("  public"),
    QStringLiteral("    function Add(const S: string; Tag: Integer): Integer; overload;"),
    QStringLiteral("    procedure Fill;"),
    QStringLiteral("  end;"),
    QStringLiteral("procedure FillList(L: TNamedList);"),
    QStringLiteral("implementation"),
    QStringLiteral("function TNamedList.Add(const S: string; Tag: Integer): Integer;"),
    QStringLiteral("begin"),
    QStringLiteral("  Result := AddObject(S, TObject(PtrInt(Tag)));"),
    QStringLiteral("end;"),
    QStringLiteral("procedure TNamedList.Fill;"),
    QStringLiteral("begin"),
    QStringLiteral("  Add('a');"),
    QStringLiteral("  Add('b', 2);"),
    QStringLiteral("  Self.Add('c');"),
    QStringLiteral("  Self.Add(Strings[0] + 'd', Count);"),
    QStringLiteral("end;"),
    QStringLiteral("procedure FillList(L: TNamedList);"),
    QStringLiteral("begin"),
    QStringLiteral("  L.Add('e');"),
    QStringLiteral("  L.Add(Copy('fg', 1, 1), 3);"),
    QStringLiteral("end;"),
    QStringLiteral("end."),
};

TEST_F(RenameUsesTest, ARenamedOverloadLeavesTheCallsOfAnInheritedOverloadOfAnotherUnit) {
  LinkText(OverloadUnit);
  ASSERT_TRUE(Compiles(QStringLiteral("ovl.pas")));
  TCodeItem* add = Member(QStringLiteral("TNamedList"), QStringLiteral("Add"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->RenameItem(add, QStringLiteral("Add"), QStringLiteral("AddTagged")); }),
            QString());
  const QStringList lines = Lines();
  // The calls with one argument are TStringList's Add.
  for (const char* kept : {"Add('a');", "Self.Add('c');", "L.Add('e');"})
    EXPECT_GE(LineOf(lines, QString::fromUtf8(kept)), 0) << kept << "\n" << lines.join(u'\n').toStdString();
  for (const char* renamed : {"AddTagged('b', 2);", "Self.AddTagged(Strings[0] + 'd', Count);", "L.AddTagged(Copy('fg', 1, 1), 3);"})
    EXPECT_GE(LineOf(lines, QString::fromUtf8(renamed)), 0) << renamed << "\n" << lines.join(u'\n').toStdString();
  EXPECT_EQ(Occurrences(lines, QStringLiteral("AddTagged")), 5);
  EXPECT_TRUE(Compiles(QStringLiteral("ovl.pas")));
}

// A descendant's own constructor of the name, no override of either overload, whose
// implementation leaves its parameters out (as the Delphi mode allows).
const QStringList ObjectOverloadUnit = {
    QStringLiteral("unit ovlobj;"),
    QStringLiteral("{$mode delphi}"),
    QStringLiteral("interface"),
    QStringLiteral("type"),
    QStringLiteral("  TBase = object"),
    QStringLiteral("    Size: Integer;"),
    QStringLiteral("    constructor Init; overload;"),
    QStringLiteral("    constructor Init(ASize: Integer; Twice: Boolean = True); overload;"),
    QStringLiteral("  end;"),
    QStringLiteral("  TDerived = object(TBase)"),
    QStringLiteral("    constructor Init(ASize: Integer);"),
    QStringLiteral("  end;"),
    QStringLiteral("implementation"),
    QStringLiteral("constructor TBase.Init;"),
    QStringLiteral("begin"),
    QStringLiteral("  Size := 0;"),
    QStringLiteral("end;"),
    QStringLiteral("constructor TBase.Init(ASize: Integer; Twice: Boolean = True);"),
    QStringLiteral("begin"),
    QStringLiteral("  Size := ASize;"),
    QStringLiteral("  if Twice then Size := Size * 2;"),
    QStringLiteral("end;"),
    QStringLiteral("constructor TDerived.Init;"),
    QStringLiteral("begin"),
    QStringLiteral("  inherited Init;"),
    QStringLiteral("  Size := ASize;"),
    QStringLiteral("end;"),
    QStringLiteral("end."),
};

TEST_F(RenameUsesTest, ARenamedOverloadLeavesBothHeadingsOfADescendantsOwnMethodOfTheName) {
  LinkText(ObjectOverloadUnit);
  ASSERT_TRUE(Compiles(QStringLiteral("ovlobj.pas")));
  auto* init = dynamic_cast<TMethodItem*>(Member(QStringLiteral("TBase"), QStringLiteral("Init")));
  ASSERT_NE(init, nullptr);
  ASSERT_EQ(init->Parameters().trimmed(), QString());
  EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->RenameItem(init, QStringLiteral("Init"), QStringLiteral("InitSwept")); }),
            QString());
  const QStringList lines = Lines();
  const std::string text = lines.join(u'\n').toStdString();
  for (const char* renamed : {"constructor InitSwept; overload;", "constructor TBase.InitSwept;", "inherited InitSwept;"})
    EXPECT_GE(LineOf(lines, QString::fromUtf8(renamed)), 0) << renamed << "\n" << text;
  for (const char* kept : {"constructor Init(ASize: Integer; Twice: Boolean = True); overload;",
                           "constructor TBase.Init(ASize: Integer; Twice: Boolean = True);",
                           "constructor Init(ASize: Integer);", "constructor TDerived.Init;"})
    EXPECT_GE(LineOf(lines, QString::fromUtf8(kept)), 0) << kept << "\n" << text;
  EXPECT_EQ(Occurrences(lines, QStringLiteral("InitSwept")), 3) << text;
  EXPECT_TRUE(Compiles(QStringLiteral("ovlobj.pas")));
}

// A field named as its type, and one named as the parameters of procedural types beside it.
const QStringList RecordFieldUnit = {
    QStringLiteral("unit recfld;"),
    QStringLiteral("{$mode delphi}"),
    QStringLiteral("interface"),
    QStringLiteral("type"),
    QStringLiteral("  GUID = TGUID;"),
    QStringLiteral("  TRec = record"),
    QStringLiteral("    Guid: GUID;"),
    QStringLiteral("    Context: Pointer;"),
    QStringLiteral("    Compress: function(Context: Pointer; Size: Integer): Integer; cdecl;"),
    QStringLiteral("    Release: procedure(Context: Pointer); cdecl;"),
    QStringLiteral("  end;"),
    QStringLiteral("function Same(const A, B: TRec): Boolean;"),
    QStringLiteral("implementation"),
    QStringLiteral("function Same(const A, B: TRec): Boolean;"),
    QStringLiteral("begin"),
    QStringLiteral("  Result := (CompareByte(A.Guid, B.Guid, SizeOf(GUID)) = 0) and (A.Context = B.Context);"),
    QStringLiteral("end;"),
    QStringLiteral("end."),
};

TEST_F(RenameUsesTest, AFieldRenameLeavesATypeAndParametersOfTheSameName) {
  struct TCase {
    const char* Field;
    std::vector<const char*> Expected;
    int Count;
  };
  const std::vector<TCase> cases = {
      {"Guid",
       {"GuidSwept: GUID;", "Result := (CompareByte(A.GuidSwept, B.GuidSwept, SizeOf(GUID)) = 0) and (A.Context = B.Context);"},
       3},
      {"Context",
       {"ContextSwept: Pointer;", "Compress: function(Context: Pointer; Size: Integer): Integer; cdecl;",
        "Release: procedure(Context: Pointer); cdecl;",
        "Result := (CompareByte(A.Guid, B.Guid, SizeOf(GUID)) = 0) and (A.ContextSwept = B.ContextSwept);"},
       3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Field);
    LinkText(RecordFieldUnit);
    ASSERT_TRUE(Compiles(QStringLiteral("recfld.pas")));
    const QString field = QString::fromUtf8(c.Field);
    TCodeItem* item = Member(QStringLiteral("TRec"), field);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->RenameItem(item, field, field + QStringLiteral("Swept")); }), QString());
    const QStringList lines = Lines();
    const std::string text = lines.join(u'\n').toStdString();
    for (const char* expected : c.Expected)
      EXPECT_GE(LineOf(lines, QString::fromUtf8(expected)), 0) << expected << "\n" << text;
    EXPECT_EQ(Occurrences(lines, field + QStringLiteral("Swept")), c.Count) << text;
    EXPECT_TRUE(Compiles(QStringLiteral("recfld.pas")));
  }
}

}  // namespace rename_uses
}  // namespace kyx::test
