// The form designer's hooks into the class member editor: new event handlers declared and
// implemented from the designer's method-type description, handler renames rippled through
// the rename scope, and the names of selected components typed at the cursor.
#include "Editing/EditingOptions.h"
#include "Editing/JarnexEditors.h"
#include "Editing/JarnexTestSupport.h"
#include "Editing/TextHost/FakeDesignerInterfaces.h"
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "Engine/ClassItems.h"
#include "World/DebugLog.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace designer_hooks {

// The form unit of these tests (a copy of form1.pas that other tests do not change).
const QString DesignerForm = QStringLiteral("designer/handlers.pas");

// Collects the debug log while it lives.
class TDesignerLogCapture {
public:
  // The hook captures this, so the object has to stay where it was built for as long as the hook
  // is installed. Create it before the call under test; lines logged earlier are not collected.
  TDesignerLogCapture() {
    SetDebugLogHook([this](const QString& Msg) { Lines << Msg; });
  }
  // The hook has to go before Lines is destroyed, since a later log message would write into a
  // dead object. An empty hook is installed here, not the previous one, so captures should not be
  // nested.
  ~TDesignerLogCapture() { SetDebugLogHook({}); }
  QStringList Lines;
};

// ListChange(var Count: integer), as the designer describes the event's method type.
TWin32AddMethodData ListChangeData() {
  TWin32AddMethodData data;
  data.MethodName = QStringLiteral("ListChange");
  data.TypeData.Kind = 0;
  data.TypeData.Params = {{mpfVar, QStringLiteral("Count"), QStringLiteral("integer")}};
  data.MethodKind = mkProcedure;
  data.AddToDoItem = true;
  return data;
}

class JarnexDesignerTest : public JarnexMemberEditorTest {
protected:
  // Sets up the fake designer with a root class, one component and one handler name. It has to run
  // before the editor call that reads the designer. Passing another RootClass makes the designer
  // point at a class that the unit does not declare.
  static void ScriptForm(TTextModuleLink& L, const QString& RootClass = QStringLiteral("TForm1")) {
    TFakeDesignerInterface* designer = L.Designer();
    designer->SetRoot(QStringLiteral("Form1"), RootClass, true);
    designer->AddComponent(QStringLiteral("Button1"), QStringLiteral("TButton"), true);
    designer->AddEventHandler(QStringLiteral("Button1Click"));
  }

  static TGoldenCase AddHandlerCase(const QString& Name, const TWin32AddMethodData& Data) {
    TGoldenCase golden;
    golden.Name = Name;
    // Data is captured by value because the command runs inside RunGolden, after this function has
    // returned and its reference parameter may be gone. ScriptForm is called inside the command
    // because the link is only known there.
    golden.Command = [Data](TTextModuleLink& L) {
      ScriptForm(L);
      Jarnex(L).Win32DesignerAddMethod(Data);
    };
    return golden;
  }
};

// --- new handlers ---------------------------------------------------------------------------------

TEST_F(JarnexDesignerTest, AHandlerIsDeclaredAfterTheLastHandlerAndImplementedWithItsTodoLine) {
  TDesignerLogCapture log;
  EXPECT_TRUE(RunGolden(DesignerForm, AddHandlerCase(QStringLiteral("add_handler"), ListChangeData())));
  EXPECT_TRUE(log.Lines.contains(QStringLiteral("Win32DesignerAddMethod: TForm1.ListChange"))) << log.Lines.join(u'\n').toStdString();
  // The declaration's position is pinned exactly, so adding or removing lines above it in the
  // fixture changes this number. The implementation is only checked for being logged once,
  // whatever its position.
  EXPECT_TRUE(log.Lines.contains(QStringLiteral("Inserted Declaration at: 11")));
  EXPECT_TRUE(log.Lines.filter(QStringLiteral("Inserted Implementation at: ")).size() == 1);
}

TEST_F(JarnexDesignerTest, CallInheritedPutsTheInheritedCallAboveTheTodoLine) {
  TWin32AddMethodData data = ListChangeData();
  data.CallInherited = true;
  EXPECT_TRUE(RunGolden(DesignerForm, AddHandlerCase(QStringLiteral("add_handler_inherited"), data)));
}

TEST_F(JarnexDesignerTest, AFunctionTypeWritesItsFlagsArraysAndResultInTheLanguagesSpelling) {
  TWin32AddMethodData data;
  data.MethodName = QStringLiteral("Find");
  // Kind 1 goes with mkFunction and a result type, where the procedure tests use 0 with
  // mkProcedure. Out and array are separate flags combined on one parameter, and "STRING" is given
  // in capitals to exercise the spelling of type names.
  data.TypeData.Kind = 1;
  data.TypeData.Params = {{mpfConst, QStringLiteral("Key"), QStringLiteral("STRING")},
                          {mpfOut | mpfArray, QStringLiteral("Hits"), QStringLiteral("integer")}};
  data.TypeData.ResultType = QStringLiteral("boolean");
  data.MethodKind = mkFunction;
  data.AddToDoItem = false;
  // The referenced types are looked up across units.
  CacheFixtureUnits({});
  EXPECT_TRUE(RunGolden(DesignerForm, AddHandlerCase(QStringLiteral("add_handler_function"), data)));
}

// One refused request: the designer's root class, the handler name and the type kind go in, and
// the exact failure line is expected back.
struct TDesignerRefusalCase {
  const char* Name;
  const char* RootClass;
  const char* Method;
  int Kind;
  const char* LogLine;  // empty: no failure line
};

class JarnexDesignerRefusals : public JarnexDesignerTest,
                               public ::testing::WithParamInterface<TDesignerRefusalCase> {};

TEST_P(JarnexDesignerRefusals, WriteNothing) {
  const TDesignerRefusalCase& c = GetParam();
  TTextModuleLink& L = Link(DesignerForm);
  ScriptForm(L, QString::fromUtf8(c.RootClass));
  // The snapshot is taken after the designer is set up and just before the call, so any difference
  // afterwards comes from Win32DesignerAddMethod.
  const QStringList before = L.Buffer()->ToStringList();
  TWin32AddMethodData data = ListChangeData();
  data.MethodName = QString::fromUtf8(c.Method);
  data.TypeData.Kind = c.Kind;
  TDesignerLogCapture log;
  Jarnex(L).Win32DesignerAddMethod(data);
  EXPECT_EQ(L.Buffer()->ToStringList(), before);
  const QStringList failures = log.Lines.filter(QStringLiteral("Failed"));
  // Tests the first character, which is the terminating zero for an empty string. Otherwise the
  // whole filtered list is compared, so a second failure line would fail the test as well as a
  // wrong one.
  if (*c.LogLine)
    EXPECT_EQ(failures, QStringList{QString::fromUtf8(c.LogLine)});
  else
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
  EXPECT_TRUE(log.Lines.filter(QStringLiteral("Inserted")).isEmpty());
}

// "button1click" is refused although the handler is spelled Button1Click, so the member lookup
// ignores case and the log repeats the name as it was passed. A field blocks the name just as a
// method does. Kind 2 is refused without a failure line. The names become part of the test names,
// so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Table, JarnexDesignerRefusals,
    ::testing::Values(
        TDesignerRefusalCase{"ExistingMember", "TForm1", "button1click", 0,
                             "Win32DesignerAddMethod: Failed (member exists = button1click)"},
        TDesignerRefusalCase{"ExistingField", "TForm1", "Button1", 0,
                             "Win32DesignerAddMethod: Failed (member exists = Button1)"},
        TDesignerRefusalCase{"UnknownClass", "TForm2", "ListChange", 0,
                             "Win32DesignerAddMethod: Failed (designer = TForm2)"},
        TDesignerRefusalCase{"NoDesigner", "", "ListChange", 0, "Win32DesignerAddMethod: Failed (designer = )"},
        TDesignerRefusalCase{"UnhandledKind", "TForm1", "ListChange", 2, ""}),
    [](const ::testing::TestParamInfo<TDesignerRefusalCase>& Info) { return std::string(Info.param.Name); });

TEST_F(JarnexDesignerTest, TheSortedSwitchesHoldForTheHandlerOnlyAndComeBack) {
  // Both starting values are needed: off shows that the request's sorted flags do not stay on, and
  // on shows that the option is not simply switched off afterwards.
  for (const bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "sorted on" : "sorted off");
    TTextModuleLink& L = Link(DesignerForm);
    ScriptForm(L);
    // The reset comes before the option is set, or it could overwrite the starting value that is
    // checked below.
    ResetEditingOptions();
    Jarnex(L).Options()->SetInsertMembersSorted(sorted);
    TWin32AddMethodData data = ListChangeData();
    // "AddItem" sorts before "Button1Click": only the sorted switches put it there.
    data.MethodName = QStringLiteral("AddItem");
    data.InterfaceSorted = true;
    data.ImplementationSorted = true;
    Jarnex(L).Win32DesignerAddMethod(data);
    EXPECT_EQ(Jarnex(L).Options()->InsertMembersSorted(), sorted);
    const QStringList lines = L.Buffer()->ToStringList();
    const auto decl = lines.indexOf(QStringLiteral("    procedure AddItem(var Count: Integer);"));
    const auto impl = lines.indexOf(QStringLiteral("procedure TForm1.AddItem(var Count: Integer);"));
    // indexOf gives -1 for a missing line, and -1 is less than the index of any line found, so the
    // order checks below would pass without an inserted handler. The assertions stop the test
    // first.
    ASSERT_GE(decl, 0) << lines.join(u'\n').toStdString();
    ASSERT_GE(impl, 0) << lines.join(u'\n').toStdString();
    EXPECT_LT(decl, lines.indexOf(QStringLiteral("    procedure Button1Click(Sender: TObject);")));
    EXPECT_LT(impl, lines.indexOf(QStringLiteral("procedure TForm1.Button1Click(Sender: TObject);")));
  }
}

// --- renamed handlers -----------------------------------------------------------------------------

TEST_F(JarnexDesignerTest, ARenamedHandlerAsksTheRenameScopeWithClassScopeProposed) {
  // The designer has renamed the handler's declaration and implementation; a call is left.
  TTextModuleLink& L = LinkText({"unit form1;", "", "interface", "", "uses", "  Classes, Forms;", "", "type",
                                 "  TForm1 = class(TForm)", "    procedure OkClick(Sender: TObject);",
                                 "    procedure Run;", "  end;", "", "implementation", "",
                                 "procedure TForm1.OkClick(Sender: TObject);", "begin", "end;", "",
                                 "procedure TForm1.Run;", "begin", "  Button1Click(nil);", "end;", "", "end."},
                                QStringLiteral("form1.pas"));
  ScriptForm(L);
  // Starts at a value other than the expected one, so the test fails if the rename scope is never
  // asked.
  TPascalMemberRenameScope proposed = mrsNone;
  QString baseClass;
  // The script answers the scope question in place of a user and has to be registered before the
  // rename. It records what was proposed and returns true to accept it. The cast to a reference
  // throws if another kind of part arrives.
  TEditorScripts::Add(etRenameScopeData, [&](TEditable& Part) {
    auto& data = dynamic_cast<TRenameScopeData&>(Part);
    proposed = data.RenameScope();
    baseClass = data.BaseClass();
    return true;
  });
  TDesignerLogCapture log;
  Jarnex(L).Win32DesignerMethodRenamed(QStringLiteral("Button1Click"), QStringLiteral("OkClick"));
  EXPECT_EQ(proposed, mrsClass);
  EXPECT_EQ(baseClass, QStringLiteral("TForm1"));
  // The call in Run is the only use of the old name left in the text, so "Button1Click(nil)"
  // turning into "OkClick(nil)" shows that the rename reached beyond the declaration and
  // implementation.
  EXPECT_TRUE(L.Buffer()->ToStringList().contains(QStringLiteral("  OkClick(nil);")));
  EXPECT_TRUE(log.Lines.contains(QStringLiteral("Win32DesignerMethodRenamed: TForm1.Button1Click -> OkClick")));
}

TEST_F(JarnexDesignerTest, ARenameForAClassTheUnitLacksIsLoggedAndAsksNothing) {
  TTextModuleLink& L = Link(DesignerForm);
  ScriptForm(L, QStringLiteral("TOther"));
  const QStringList before = L.Buffer()->ToStringList();
  TDesignerLogCapture log;
  Jarnex(L).Win32DesignerMethodRenamed(QStringLiteral("Button1Click"), QStringLiteral("OkClick"));
  // No script has run, so the missing class is noticed before the scope question is put.
  EXPECT_TRUE(TEditorScripts::Runs().empty());
  EXPECT_EQ(L.Buffer()->ToStringList(), before);
  EXPECT_TRUE(log.Lines.contains(QStringLiteral("Win32DesignerMethodRenamed: Failed (designer = TOther)")));
}

// --- component names ------------------------------------------------------------------------------

struct TComponentNameCase {
  const char* Name;
  bool Capability;
  QStringList Selection;
  const char* Error;  // empty: the names are typed
};

class JarnexComponentNames : public JarnexDesignerTest, public ::testing::WithParamInterface<TComponentNameCase> {};

TEST_P(JarnexComponentNames, AreTypedAtTheCursorOrRefused) {
  const TComponentNameCase& c = GetParam();
  TTextModuleLink& L = Link(DesignerForm);
  ScriptForm(L);
  TFakeDesignerInterface* designer = L.Designer();
  for (const char* name : {"A", "B", "C"}) designer->AddComponent(QString::fromUtf8(name), QStringLiteral("TEdit"), true);
  // The component with the empty name is what the "" entries in the selections refer to.
  designer->AddComponent(QString(), QStringLiteral("TTimer"), false);
  designer->SetCapabilities(c.Capability ? TDesignerCapabilities{dsgnGetComponent} : TDesignerCapabilities{});
  designer->SetSelection(c.Selection);
  PutCursor(L, QStringLiteral("Button1.Caption"));
  const QStringList before = L.Buffer()->ToStringList();
  // The row is looked up before typing, because afterwards the line no longer has this text.
  const int row = static_cast<int>(before.indexOf(QStringLiteral("  Button1.Caption := 'Clicked';")));
  if (*c.Error) {
    try {
      Jarnex(L).InsertComponentName();
      // Reached only when nothing was thrown. An exception of another type passes the handler
      // below and is reported by the test framework as a failure.
      ADD_FAILURE() << "no refusal";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), QString::fromUtf8(c.Error));
    }
    EXPECT_EQ(L.Buffer()->ToStringList(), before);
  } else {
    Jarnex(L).InsertComponentName();
    QStringList expected = before;
    // The names are joined by single blanks with none after the last, so "A B C" runs straight
    // into "Button1" at the cursor.
    expected[row] = QStringLiteral("  A B CButton1.Caption := 'Clicked';");
    EXPECT_EQ(L.Buffer()->ToStringList(), expected);
  }
}

// An unnamed component among named ones is left out without a doubled blank, so the first two rows
// expect the same text. If only unnamed ones are selected, the request is refused. Messages are
// compared whole, including the carriage return and the full stop that only the last one has
// before it.
INSTANTIATE_TEST_SUITE_P(
    Table, JarnexComponentNames,
    ::testing::Values(
        TComponentNameCase{"Named", true, {"A", "B", "C"}, ""},
        TComponentNameCase{"UnnamedSkipped", true, {"A", "", "B", "C"}, ""},
        TComponentNameCase{"NoCapability", false, {"A"},
                           "Kv Quillion: cannot insert component name\rNo component selected in designer."},
        TComponentNameCase{"NothingSelected", true, {}, "Kv Quillion: cannot insert component name\rNo (single) component selected"},
        TComponentNameCase{"OnlyUnnamed", true, {""},
                           "Kv Quillion: cannot insert component name.\rUnnamed component selected"}),
    [](const ::testing::TestParamInfo<TComponentNameCase>& Info) { return std::string(Info.param.Name); });

TEST_F(JarnexDesignerTest, WithoutACursorNoNameIsTyped) {
  TTextModuleLink& L = Link(DesignerForm);
  ScriptForm(L);
  L.Designer()->AddComponent(QStringLiteral("A"), QStringLiteral("TEdit"), true);
  L.Designer()->SetCapabilities({dsgnGetComponent});
  L.Designer()->SetSelection({QStringLiteral("A")});
  // Capability and selection are both in order here, so the cleared cursor is the only reason for
  // nothing being typed. Unlike the refusals above, this case is expected to return without an
  // exception.
  L.EditorInterface()->ClearCursor();
  const QStringList before = L.Buffer()->ToStringList();
  Jarnex(L).InsertComponentName();
  EXPECT_EQ(L.Buffer()->ToStringList(), before);
}

}  // namespace designer_hooks
}  // namespace kyx::test
