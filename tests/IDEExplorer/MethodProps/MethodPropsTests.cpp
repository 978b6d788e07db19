// The designer's event-property mapper against the stand-in IDE: which events get the add-in's
// editor, the handler names it proposes, handlers created, assigned, renamed, overridden and
// chained through the Object Inspector's driver (the unit compared with golden texts), failures
// of the engine, and the options.
#include "IDEExplorer/KyxMethodProps.h"

#include "IDEExplorer/DelphiIDE/KyxModuleCacheTestSupport.h"

#include "Editing/TextHost/Scripting.h"
#include "Editing/EditingOptions.h"
#include "Editing/ModuleEditors.h"
#include "Editing/PascalEditors.h"
#include "Engine/CodePreferences.h"
#include "Engine/SortingOpts.h"
#include "IDEExplorer/DelphiIDE/DelphiModLinks.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/TypInfo.h"
#include "Platform/ToolsAPI/Host/HostFormDesigner.h"
#include "World/AppExceptions.h"
#include "World/DebugLog.h"
#include "World/Editable.h"
#include "World/Kyx.Exceptions.h"
#include "support/TempDir.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

using ota::host::THostFormEditor;
using ota::host::THostFormModel;
using ota::host::THostObjectInspector;

// Collects the debug log while it lives.
class TLogCapture {
public:
  // The hook keeps a pointer to this object, so the capture has to outlive the logging it watches.
  // The destructor installs an empty hook and does not bring back an earlier one, so captures are
  // not meant to be nested.
  TLogCapture() {
    SetDebugLogHook([this](const QString& Msg) { Lines << Msg; });
  }
  ~TLogCapture() { SetDebugLogHook({}); }
  // A copy would share no hook, yet its destructor would clear the one that the first object
  // installed.
  TLogCapture(const TLogCapture&) = delete;
  TLogCapture& operator=(const TLogCapture&) = delete;
  QStringList Lines;
};

// Records what reaches the application's exception handler while it lives.
class TExceptionCapture {
public:
  // The handler found here is kept and put back at the end, so captures may nest as long as they
  // end in reverse order.
  TExceptionCapture() {
    FSaved = SetApplicationExceptionHandler([this](const std::exception& E) {
      const auto* K = dynamic_cast<const Exception*>(&E);
      // EAbort is tested first and recorded under a fixed name, so a silent abort can be told from
      // an error with a message. Exceptions of the Kyx hierarchy give their own message, others
      // their what() text.
      Caught << (dynamic_cast<const EAbort*>(&E) ? QStringLiteral("EAbort") : K ? K->Message() : QString::fromUtf8(E.what()));
    });
  }
  ~TExceptionCapture() { SetApplicationExceptionHandler(FSaved); }
  TExceptionCapture(const TExceptionCapture&) = delete;
  TExceptionCapture& operator=(const TExceptionCapture&) = delete;
  QStringList Caught;

private:
  TExceptionEvent FSaved;
};

// Key is a var parameter, unlike Sender. A handler written for this event therefore shows whether
// parameter modifiers and types reach the source, which a plain notify event cannot show.
ota::TOTAEventTypeData KeyPressEventType() {
  ota::TOTAEventTypeData Type;
  Type.TypeName = QStringLiteral("TKeyPressEvent");
  Type.Params = {{0, QStringLiteral("Sender"), QStringLiteral("TObject")}, {ota::ompfVar, QStringLiteral("Key"), QStringLiteral("Char")}};
  return Type;
}

// The form of MethodProps.pas: Button2's OnClick and the root's OnShow have handlers; Edit1's
// class brings its own editor for OnKeyPress; Button1 is shown by the designer under its name.
THostFormModel MethodPropsForm() {
  THostFormModel Form;
  Form.Root = {QStringLiteral("Form1"), QStringLiteral("TForm1"), true, QString()};
  Form.Components = {{QStringLiteral("Button1"), QStringLiteral("TButton"), true, QStringLiteral("Form1")},
                     {QStringLiteral("Button2"), QStringLiteral("TButton"), true, QStringLiteral("Form1")},
                     {QStringLiteral("Edit1"), QStringLiteral("TEdit"), true, QStringLiteral("Form1")}};
  Form.MethodProperties[QStringLiteral("Form1")] = {{QStringLiteral("OnCreate"), ota::mvNone, QString()},
                                                    {QStringLiteral("OnDestroy"), ota::mvNone, QString()},
                                                    {QStringLiteral("OnShow"), ota::mvRootMethod, QStringLiteral("FormShow")}};
  // The order inside these lists matters: tests replace Button1's entries by index, 0 being
  // OnClick and 1 being OnEnter. Button2's OnClick is likewise entry 0.
  Form.MethodProperties[QStringLiteral("Button1")] = {{QStringLiteral("OnClick"), ota::mvNone, QString()},
                                                      {QStringLiteral("OnEnter"), ota::mvNone, QString()}};
  Form.MethodProperties[QStringLiteral("Button2")] = {{QStringLiteral("OnClick"), ota::mvRootMethod, QStringLiteral("Button2Click")},
                                                      {QStringLiteral("OnExit"), ota::mvNone, QString()}};
  Form.MethodProperties[QStringLiteral("Edit1")] = {{QStringLiteral("OnChange"), ota::mvNone, QString()},
                                                    {QStringLiteral("OnKeyPress"), ota::mvNone, QString()}};
  Form.EventTypes[QStringLiteral("Edit1")][QStringLiteral("OnKeyPress")] = KeyPressEventType();
  // A value property beside the events: the inspector lists it, and the mapper must leave it with
  // its ordinary editor.
  Form.ValueProperties[QStringLiteral("Edit1")] = {QStringLiteral("Text")};
  // Keyed by class, not by component, while the event type above is keyed by component. Clearing
  // this map gives OnKeyPress back to the mapper but keeps its parameter list.
  Form.OwnEventEditors[QStringLiteral("TEdit")][QStringLiteral("OnKeyPress")] = QStringLiteral("TKeyPressEventEditor");
  Form.Methods = {QStringLiteral("Button2Click"), QStringLiteral("FormShow")};
  return Form;
}

// A searcher counting its loads, over the IDE's designer.
class TCountingSearcher : public TDefaultPropertySearcher {
public:
  int Loads = 0;
  // Runs inside the load, before the designer is asked. A test uses it to look at the searcher in
  // mid-load or to throw, in which case the real load does not take place.
  std::function<void()> During;

protected:
  void LoadMethodProperties(const ota::TOTAComponentInfo& Obj) override {
    // Counted before During runs, so a load that throws is counted too.
    ++Loads;
    if (During) During();
    TDefaultPropertySearcher::LoadMethodProperties(Obj);
  }
};

class MethodPropsTest : public KyxModuleCacheTest {
protected:
  // The mapper is initialised last, after the links, options, editors and module cache have been
  // set up. Each test thus starts with one registered mapper and fresh method property options.
  void SetUp() override {
    KyxModuleCacheTest::SetUp();
    InitializeDelphiModLinks();
    InitPreferences();
    InitializeSortingOptions();
    InitializeEditable();
    InitModuleEditors();
    InitializePascalEditors();
    RegisterScriptedEditors();
    // The scripts are shared by the whole process, so they are cleared on both sides of a test; a
    // script left unused would otherwise answer a dialog of a later one.
    TEditorScripts::Clear();
    ResetEditingOptions();
    Cache();
    InitializeKyxMethodProps();
  }
  void TearDown() override {
    // The inspector was built on the form editor, so it is let go first, and both go before the
    // mapper is unregistered.
    Inspector.reset();
    Form.reset();
    FinalizeKyxMethodProps();
    UnregisterScriptedEditors();
    TEditorScripts::Clear();
    FinalizePascalEditors();
    FinalizeModuleEditors();
    FinalizeEditable();
    FinalizeSortingOptions();
    FreePreferences();
    SetIDEIntegrationOptions(nullptr);
    FinalizeDelphiModLinks();
    FinalizeKyxModLinks();
    KyxModuleCacheTest::TearDown();
  }

  // Static because it serves as a default argument of OpenForm, where a non-static member could
  // not be called. The bytes are read without text translation, so the line breaks stay as stored.
  // A file that cannot be opened fails the test but still yields an empty string.
  static std::string FixtureBytes() {
    QFile File(TestDataDir() + QStringLiteral("/explorer/MethodProps.pas"));
    EXPECT_TRUE(File.open(QIODevice::ReadOnly));
    return File.readAll().toStdString();
  }

  // Opens Bytes as the unit (parsed and cached unless Cached is false) with Model as its form.
  void OpenForm(THostFormModel Model = MethodPropsForm(), std::string Bytes = FixtureBytes(), bool Cached = true,
                const QString& Name = QStringLiteral("MethodProps.pas")) {
    Buffer = Host.OpenBuffer(Dir.File(Name), Bytes);
    if (Cached) {
      // The module is parsed and synchronised before the form is attached, so the handler code
      // finds a current tree on its first request. Without this step the engine has no
      // synchronised module to write to, a state one of the failure tests sets up on purpose.
      TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
      // A fatal assertion returns from this helper only, not from the test that called it, so a
      // failure here leaves Form and Inspector as they were.
      ASSERT_NE(Info, nullptr);
      Info->ForceSynchronization();
    }
    Form = Host.Ui().AttachForm(Buffer, std::move(Model));
    ASSERT_TRUE(Form);
    Inspector = std::make_unique<THostObjectInspector>(Form);
  }
  // Decodes the buffer as UTF-8. Tests that care about each byte, such as those with a NUL in the
  // unit, compare Host.BufferBytes instead.
  QString Text() const { return QString::fromStdString(Host.BufferBytes(Buffer)); }

  // The unit compared with tests/data/explorer/golden/MethodProps.<Name>.pas; with the
  // environment variable KYX_UPDATE_GOLDEN set the file is written instead.
  ::testing::AssertionResult MatchesGolden(const QString& Name) const {
    const QString Path = TestDataDir() + QStringLiteral("/explorer/golden/MethodProps.") + Name + QStringLiteral(".pas");
    const std::string Actual = Host.BufferBytes(Buffer);
    // A run in this mode compares nothing and succeeds. Some golden texts serve several tests
    // ("new" is used by three), so the last writer decides the content and a normal run afterwards
    // shows whether the tests still agree.
    if (qEnvironmentVariableIsSet("KYX_UPDATE_GOLDEN")) {
      QFile File(Path);
      if (!File.open(QIODevice::WriteOnly)) return ::testing::AssertionFailure() << "cannot write " << Path.toStdString();
      File.write(Actual.data(), qint64(Actual.size()));
      return ::testing::AssertionSuccess();
    }
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) return ::testing::AssertionFailure() << "no golden " << Path.toStdString();
    const std::string Expected = File.readAll().toStdString();
    // Whole byte strings are compared, so a changed line break or trailing blank is a difference
    // as well.
    if (Expected == Actual) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Name.toStdString() << ": expected\n" << Expected << "\nactual\n" << Actual;
  }

  // Asks the designer, not the source: the binding can change while the unit stays as it is, and
  // the tests check the two separately.
  QString Handler(const QString& Component, const QString& Event) const {
    return Form->GetMethodValue(Component, Event).Name;
  }

  std::shared_ptr<ota::IOTAEditBuffer> Buffer;
  std::shared_ptr<THostFormEditor> Form;
  std::unique_ptr<THostObjectInspector> Inspector;
};

// --- which editor an event gets ---------------------------------------------------------------

// What the mapper left registered in the host.
QStringList MapperLeftovers(const ota::host::TToolsAPIHost& Host) {
  // Narrowed to the mapper because the host also tracks other registrations, which are of no
  // interest here.
  return Host.Leftovers().filter(QStringLiteral("property mapper"));
}

TEST_F(MethodPropsTest, StartUpRegistersOneMapperAndShutDownTakesItBack) {
  EXPECT_EQ(Host.Counter(QStringLiteral("property mapper registrations")), 1);
  EXPECT_EQ(MapperLeftovers(Host), QStringList{QStringLiteral("property mapper 0")});
  ASSERT_NE(MethodPropertyOptions(), nullptr);
  EXPECT_EQ(Win32MethodPropertyOptions(), MethodPropertyOptions());
  FinalizeKyxMethodProps();
  EXPECT_TRUE(MapperLeftovers(Host).isEmpty());
  EXPECT_EQ(MethodPropertyOptions(), nullptr);
  EXPECT_EQ(Win32MethodPropertyOptions(), nullptr);
  EXPECT_TRUE(Host.Failures().isEmpty()) << Host.Failures().join(u'\n').toStdString();
  // Registering again gives index 1, not 0, so the host does not hand out a released number twice.
  // It also leaves a mapper in place for TearDown to finalise.
  InitializeKyxMethodProps();
  EXPECT_EQ(MapperLeftovers(Host), QStringList{QStringLiteral("property mapper 1")});
}

struct TMapperCase {
  const char* Name;
  // Runs once the form is open but before the inspector lists anything, so an option set here
  // affects the whole listing. An empty function means the defaults.
  std::function<void()> Setup;
  const char* Component;
  QStringList Expected;
};

TEST_F(MethodPropsTest, MapperTable) {
  const TMapperCase Cases[] = {
      {"plain events are mapped", {}, "Button1", {"OnClick: TKyxMethodProperty", "OnEnter: TKyxMethodProperty"}},
      {"the root's events too", {}, "Form1",
       {"OnCreate: TKyxMethodProperty", "OnDestroy: TKyxMethodProperty", "OnShow: TKyxMethodProperty"}},
      {"replacing off", [] { MethodPropertyOptions()->SetReplaceEnabled(false); }, "Button1",
       {"OnClick: TMethodProperty", "OnEnter: TMethodProperty"}},
      {"an excluded class in another case", [] { MethodPropertyOptions()->SetExcludedClasses(QStringLiteral("TLabel,tbutton")); },
       "Button1", {"OnClick: TMethodProperty", "OnEnter: TMethodProperty"}},
      {"another class stays mapped", [] { MethodPropertyOptions()->SetExcludedClasses(QStringLiteral("TButton")); }, "Edit1",
       {"Text: TPropertyEditor", "OnChange: TKyxMethodProperty", "OnKeyPress: TKeyPressEventEditor"}},
      {"a value property and a class's own editor", {}, "Edit1",
       {"Text: TPropertyEditor", "OnChange: TKyxMethodProperty", "OnKeyPress: TKeyPressEventEditor"}},
  };
  for (const TMapperCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Restarting the unit gives each case new options. Otherwise "replacing off" would still be in
    // force for the excluded class cases and they would pass for the wrong reason.
    FinalizeKyxMethodProps();
    InitializeKyxMethodProps();
    OpenForm();
    if (Case.Setup) Case.Setup();
    // Each expected entry is the property and the editor class it got. TMethodProperty is the
    // IDE's own editor, the sign that the mapper declined.
    EXPECT_EQ(Inspector->ShowProperties(QString::fromLatin1(Case.Component)), Case.Expected);
    Host.CloseBuffer(Buffer);
  }
}

TEST_F(MethodPropsTest, TheSearcherSeesTheIDEsOwnEditorsWhileTheMapperDeclines) {
  OpenForm();
  Inspector->ShowProperties(QStringLiteral("Edit1"));
  EXPECT_EQ(PropertySearcher()->CachedClass(), QStringLiteral("TEdit"));
  // Had the mapper answered during the enumeration, OnChange would be listed too.
  EXPECT_EQ(PropertySearcher()->CachedDisabledEvents().Count(), 1);
  EXPECT_EQ(PropertySearcher()->CachedDisabledEvents().Get(0), QStringLiteral("OnKeyPress"));
  EXPECT_FALSE(PropertySearcher()->Locked());
}

TEST_F(MethodPropsTest, WhileTheSearcherIsLockedNothingIsMapped) {
  OpenForm();
  auto Searcher = std::make_unique<TCountingSearcher>();
  TCountingSearcher* Counting = Searcher.get();
  // Starts as a real editor, so the null found afterwards proves that the mapper was asked during
  // the load and declined; a load that never ran would leave it set.
  std::shared_ptr<ota::IKyxMethodPropertyEditor> DuringLoad = std::make_shared<TKyxMethodProperty>();
  bool LockedDuringLoad = false;
  Counting->During = [&] {
    LockedDuringLoad = PropertySearcher()->Locked();
    // A nested question from inside the load. The searcher is locked at this moment, and answering
    // would make the add-in's own editor look like one the IDE supplied.
    DuringLoad = MethodPropertyMapper(Form->Root(), {QStringLiteral("OnCreate"), true, ota::host::NotifyEventType()});
  };
  SetPropertySearcher(std::move(Searcher));
  // The new searcher knows no class yet, so this question starts the load. The outer call gets an
  // editor, while the same question asked within the load got none.
  EXPECT_NE(MethodPropertyMapper(Form->Root(), {QStringLiteral("OnCreate"), true, ota::host::NotifyEventType()}), nullptr);
  EXPECT_TRUE(LockedDuringLoad);
  EXPECT_EQ(DuringLoad, nullptr);
  EXPECT_FALSE(Counting->Locked());
}

TEST_F(MethodPropsTest, TheCacheIsRebuiltOnlyWhenTheComponentClassChanges) {
  OpenForm();
  auto Searcher = std::make_unique<TCountingSearcher>();
  // Taken before ownership moves to the global searcher; the pointer is good for as long as that
  // searcher stays installed.
  TCountingSearcher* Counting = Searcher.get();
  SetPropertySearcher(std::move(Searcher));
  // The numbers are running totals. Button1 loads TButton (1) and Button2 shares it; Edit1 loads
  // TEdit (2). Going back to Button2 loads again (3) because only the latest class is kept, and
  // Form1 makes it 4.
  const std::pair<const char*, int> Steps[] = {{"Button1", 1}, {"Button2", 1}, {"Button1", 1}, {"Edit1", 2},
                                               {"Edit1", 2},   {"Button2", 3}, {"Form1", 4}};
  for (const auto& [Component, Loads] : Steps) {
    Inspector->ShowProperties(QString::fromLatin1(Component));
    EXPECT_EQ(Counting->Loads, Loads) << Component;
  }
}

TEST_F(MethodPropsTest, ALoadThatRaisesLeavesTheSearcherUnlockedWithItsClass) {
  OpenForm();
  auto Searcher = std::make_unique<TCountingSearcher>();
  TCountingSearcher* Counting = Searcher.get();
  Counting->During = [] { throw EKvToolsException(QStringLiteral("no designer")); };
  SetPropertySearcher(std::move(Searcher));
  // Asked directly, the searcher lets the exception out. It must still release its lock, or the
  // mapper would decline from then on, and it keeps the class whose load failed.
  EXPECT_THROW(Counting->CheckCacheState(Form->Root()), EKvToolsException);
  EXPECT_FALSE(Counting->Locked());
  EXPECT_EQ(Counting->CachedClass(), QStringLiteral("TForm1"));
  // The mapper, asked through the IDE, reports the error and declines; the IDE goes on.
  Counting->During = [] { throw EKvToolsException(QStringLiteral("no designer")); };
  TExceptionCapture Errors;
  // OnClick starts the load for TButton, which throws, so the IDE's editor is used. By OnEnter the
  // class is already recorded as TButton, no load follows and the event is mapped. With the direct
  // call for TForm1 that makes two loads and one reported error.
  EXPECT_EQ(Inspector->ShowProperties(QStringLiteral("Button1")),
            QStringList({"OnClick: TMethodProperty", "OnEnter: TKyxMethodProperty"}));
  EXPECT_FALSE(Counting->Locked());
  EXPECT_EQ(Counting->Loads, 2) << "the failed load keeps its class";
  EXPECT_EQ(Errors.Caught, QStringList({"no designer"}));
}

TEST_F(MethodPropsTest, SwitchingReplacingClearsTheDesignersSelection) {
  OpenForm();
  ASSERT_TRUE(Form->SelectComponent(QStringLiteral("Button1")));
  // Replacing is on by default, so this assignment changes nothing and must leave the selection
  // alone. The two real switches that follow account for the two entries in the designer's log.
  MethodPropertyOptions()->SetReplaceEnabled(true);
  EXPECT_TRUE(Form->DesignerLog().isEmpty()) << "no change, nothing cleared";
  MethodPropertyOptions()->SetReplaceEnabled(false);
  EXPECT_TRUE(Form->Selection().isEmpty());
  ASSERT_TRUE(Form->SelectComponent(QStringLiteral("Button1")));
  MethodPropertyOptions()->SetReplaceEnabled(true);
  EXPECT_TRUE(Form->Selection().isEmpty());
  EXPECT_EQ(Form->DesignerLog(), QStringList({"ClearSelection", "ClearSelection"}));
}

// --- the options -------------------------------------------------------------------------------

TEST_F(MethodPropsTest, TheOptionsPublishTheirPropertiesInOrderWithTheirDefaults) {
  TMethodPropertyOptions* Options = MethodPropertyOptions();
  QStringList Values;
  // Read through the published property list, so the names, their order and the defaults are
  // pinned together; Boolean values appear as 1 or 0.
  for (const TPropInfo* Prop : Options->PublishedClass().Properties())
    Values << Prop->Name() + u'=' + Prop->GetValue(TPublishedRef(static_cast<IPublished*>(Options))).toString();
  EXPECT_EQ(Values, QStringList({"ReplaceEnabled=1", "ConcatStr=", "OnCreateAsCtor=1", "RedivedErivivo=1",
                                 "InterfaceSorted=1", "ImplementationSorted=1", "AddToDoItem=0", "ExcludedClasses="}));
  Options->SetExcludedClasses(QStringLiteral("TButton,TEdit"));
  EXPECT_EQ(Options->ExcludedClassesList().Count(), 2);
  EXPECT_EQ(Options->ExcludedClasses(), QStringLiteral("TButton,TEdit"));
  // Matching ignores case but takes whole names: TEDIT is excluded through TEdit, while TEdit2 is
  // not, although it begins the same way.
  EXPECT_TRUE(Options->IsClassExcluded(QStringLiteral("TEDIT")));
  EXPECT_FALSE(Options->IsClassExcluded(QStringLiteral("TEdit2")));
}

TEST_F(MethodPropsTest, ConcatStrIsKeptOnlyWhenItContinuesAnIdentifier) {
  // A digit is kept because it follows the component's name and need not start an identifier. Text
  // that does not fit is dropped whole, not trimmed: "_ " gives an empty string, not "_". As "-"
  // comes right after "2", its empty result also shows that the former value is not retained.
  const std::pair<const char*, const char*> Cases[] = {{"_", "_"}, {"", ""}, {"On", "On"}, {"2", "2"},
                                                       {"-", ""},  {"_ ", ""}, {".", ""}};
  for (const auto& [Given, Kept] : Cases) {
    MethodPropertyOptions()->SetConcatStr(QString::fromLatin1(Given));
    EXPECT_EQ(MethodPropertyOptions()->ConcatStr(), QString::fromLatin1(Kept)) << Given;
  }
}

TEST_F(MethodPropsTest, AnotherOptionsObjectLeavesTheGlobalAlone) {
  TMethodPropertyOptions* Own = MethodPropertyOptions();
  {
    TMethodPropertyOptions Other;
    EXPECT_EQ(Win32MethodPropertyOptions(), &Other);
    // Constructing Other redirected this pointer to it. Own is put back before the scope ends, and
    // the check afterwards shows that destroying Other does not disturb a pointer that no longer
    // refers to it.
    SetWin32MethodPropertyOptions(Own);
  }
  EXPECT_EQ(Win32MethodPropertyOptions(), Own);
}

// --- proposed handler names ----------------------------------------------------------------

struct TNameCase {
  const char* Component;
  const char* Event;
  const char* Concat;
  const char* ObjectName;  // the designer's name of the component, nullptr: its own
  const char* Expected;    // "" : the property error
};

TEST_F(MethodPropsTest, HandlerNameTable) {
  // A name is the object name without the characters that cannot stand in an identifier, then the
  // concat text, then the event without "On". "Frame1.Grid[0]->Cell-2" becomes Frame1Grid0Cell2
  // and with OnEnter gives Frame1Grid0Cell2Enter. From ".[-]>" nothing is left, so no name can be
  // made. The concat text "-" is refused by the option and adds nothing.
  const TNameCase Cases[] = {
      {"Button1", "OnClick", "", nullptr, "Button1Click"},
      {"Button1", "OnClick", "_", nullptr, "Button1_Click"},
      {"Button1", "OnClick", "-", nullptr, "Button1Click"},
      {"Form1", "OnCreate", "", nullptr, "Form1Create"},
      {"Form1", "OnDestroy", "_", nullptr, "Form1_Destroy"},
      {"Button1", "OnEnter", "", "Frame1.Grid[0]->Cell-2", "Frame1Grid0Cell2Enter"},
      {"Button1", "OnEnter", "", ".[-]>", ""},
  };
  for (const TNameCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << Case.Component << "." << Case.Event << " '" << Case.Concat << "'");
    THostFormModel Model = MethodPropsForm();
    if (Case.ObjectName) Model.ObjectNames[QString::fromLatin1(Case.Component)] = QString::fromLatin1(Case.ObjectName);
    OpenForm(Model);
    // Set in every case, even to an empty string, because the options outlive a single pass of
    // this loop.
    MethodPropertyOptions()->SetConcatStr(QString::fromLatin1(Case.Concat));
    const QString Expected = QString::fromLatin1(Case.Expected);
    const bool Done = Inspector->DoubleClickEvent(QString::fromLatin1(Case.Component), QString::fromLatin1(Case.Event));
    EXPECT_EQ(Done, !Expected.isEmpty());
    if (Expected.isEmpty()) {
      EXPECT_EQ(Inspector->Log().last(), QStringLiteral("error: ") + SCannotCreateName);
      // The refusal has to come before any edit, so the unit is still the fixture byte for byte.
      EXPECT_EQ(Text(), QString::fromStdString(FixtureBytes()));
    } else {
      EXPECT_TRUE(Inspector->Log().contains(QStringLiteral("proposed ") + Expected)) << Inspector->Log().join(u'\n').toStdString();
      EXPECT_EQ(Handler(QString::fromLatin1(Case.Component), QString::fromLatin1(Case.Event)), Expected);
    }
    Host.CloseBuffer(Buffer);
  }
}

// --- handlers set in the Object Inspector --------------------------------------------------

TEST_F(MethodPropsTest, ANewNameIsWrittenSortedThenBoundAndShown) {
  OpenForm();
  TLogCapture Log;
  ASSERT_TRUE(Inspector->SetEventText(QStringLiteral("Button1"), QStringLiteral("OnClick"), QStringLiteral("Button1Click")));
  EXPECT_TRUE(MatchesGolden(QStringLiteral("new")));
  // "Bound to the unit's method" means the designer found the handler already in the source: the
  // engine writes first, then the designer creates, assigns and shows it. Had the engine written
  // nothing, the entry would read "added", as in the failure tests below.
  EXPECT_EQ(Form->DesignerLog(), QStringList({"CreateMethod Button1Click: bound to the unit's method",
                                              "SetMethodValue Button1.OnClick = Button1Click", "ShowMethod Button1Click"}));
  EXPECT_EQ(Handler(QStringLiteral("Button1"), QStringLiteral("OnClick")), QStringLiteral("Button1Click"));
  for (const char* Line : {"Creating new method: Button1Click", "HasAncestor = False",
                           "Invoking Designer.CreateMethod: Button1Click"})
    EXPECT_TRUE(Log.Lines.contains(QString::fromLatin1(Line))) << Line << "\n" << Log.Lines.join(u'\n').toStdString();
  EXPECT_TRUE(Log.Lines.filter(QStringLiteral("MethodExists")).isEmpty());
  EXPECT_TRUE(Host.Failures().isEmpty()) << Host.Failures().join(u'\n').toStdString();
}

TEST_F(MethodPropsTest, WithoutSortingANewHandlerGoesLast) {
  OpenForm();
  MethodPropertyOptions()->SetInterfaceSorted(false);
  MethodPropertyOptions()->SetImplementationSorted(false);
  MethodPropertyOptions()->SetAddToDoItem(true);
  // AChange would come before Button2Click and FormShow in alphabetical order, so its place at the
  // end cannot be the result of sorting by name. The to-do option, off by default, is covered by
  // the same golden text.
  ASSERT_TRUE(Inspector->SetEventText(QStringLiteral("Edit1"), QStringLiteral("OnChange"), QStringLiteral("AChange")));
  EXPECT_TRUE(MatchesGolden(QStringLiteral("unsorted")));
}

TEST_F(MethodPropsTest, AnotherExistingHandlersNameIsOnlyAssigned) {
  OpenForm();
  TLogCapture Log;
  // The name is typed in lower case, but the designer is given FormShow as declared. An existing
  // method is only assigned: the unit is unchanged and the log has no ShowMethod entry.
  ASSERT_TRUE(Inspector->SetEventText(QStringLiteral("Button1"), QStringLiteral("OnClick"), QStringLiteral("formshow")));
  EXPECT_EQ(Text(), QString::fromStdString(FixtureBytes()));
  EXPECT_EQ(Form->DesignerLog(),
            QStringList({"CreateMethod FormShow: bound to the unit's method", "SetMethodValue Button1.OnClick = FormShow"}));
  EXPECT_TRUE(Log.Lines.contains(QStringLiteral("MethodExists: formshow"))) << Log.Lines.join(u'\n').toStdString();
  EXPECT_TRUE(Log.Lines.filter(QStringLiteral("Creating new method")).isEmpty());
}

TEST_F(MethodPropsTest, AnEmptyNameClearsTheEvent) {
  OpenForm();
  TLogCapture Log;
  ASSERT_TRUE(Inspector->SetEventText(QStringLiteral("Button1"), QStringLiteral("OnClick"), QString()));
  EXPECT_EQ(Text(), QString::fromStdString(FixtureBytes()));
  EXPECT_TRUE(Log.Lines.contains(QStringLiteral("CreateMethod: Empty methodname")));
  // The designer is still called, with an empty name; that call clears the event, while the engine
  // is left out and the unit keeps its text.
  EXPECT_TRUE(Log.Lines.contains(QStringLiteral("Invoking Designer.CreateMethod: ")));
  EXPECT_EQ(Handler(QStringLiteral("Button1"), QStringLiteral("OnClick")), QString());
}

struct TRenameCase {
  const char* Name;
  const char* NewName;
  bool Propagate;
  const char* Golden;  // nullptr: the unit unchanged
};

TEST_F(MethodPropsTest, RenameTable) {
  // Button2 already has Button2Click, so entering another name renames it. The designer's rename
  // happens in each row; the unit follows only when propagation is on and the name really differs,
  // a change of letter case included.
  const TRenameCase Cases[] = {
      {"other case with propagation", "BUTTON2CLICK", true, "case"},
      {"other case without propagation", "BUTTON2CLICK", false, nullptr},
      {"a new name with propagation", "OkClick", true, "renamed"},
      {"a new name without propagation", "OkClick", false, nullptr},
      {"the same name", "Button2Click", true, nullptr},
  };
  for (const TRenameCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    OpenForm();
    MethodPropertyOptions()->SetRedivedErivivo(Case.Propagate);
    // The rename scope dialog is accepted as proposed.
    TEditorScripts::Clear();
    // Added anew for each case after the clear, since the rows that do not propagate may leave
    // their script unused.
    TEditorScripts::Add(etRenameScopeData, [](TEditable&) { return true; });
    const QString NewName = QString::fromLatin1(Case.NewName);
    ASSERT_TRUE(Inspector->SetEventText(QStringLiteral("Button2"), QStringLiteral("OnClick"), NewName));
    EXPECT_EQ(Handler(QStringLiteral("Button2"), QStringLiteral("OnClick")), NewName);
    EXPECT_TRUE(Form->MethodNames().contains(NewName));
    // A rename must not pass through CreateMethod, which would leave a second method beside the
    // old one.
    EXPECT_TRUE(Form->DesignerLog().filter(QStringLiteral("CreateMethod")).isEmpty());
    if (Case.Golden)
      EXPECT_TRUE(MatchesGolden(QString::fromLatin1(Case.Golden)));
    else
      EXPECT_EQ(Text(), QString::fromStdString(FixtureBytes()));
    Host.CloseBuffer(Buffer);
  }
}

TEST_F(MethodPropsTest, AnInheritedHandlersNameEnteredAgainMakesAnOverridingHandler) {
  THostFormModel Model = MethodPropsForm();
  Model.HasAncestor = true;
  Model.InheritedMethods = {QStringLiteral("BaseEnter")};
  Model.Methods << QStringLiteral("BaseEnter");
  Model.MethodProperties[QStringLiteral("Button1")][1] = {QStringLiteral("OnEnter"), ota::mvRootMethod, QStringLiteral("BaseEnter")};
  OpenForm(Model);
  TLogCapture Log;
  // The text equals the present value. For a method of the form itself that changes nothing, as
  // the "same name" row above shows; BaseEnter is inherited, so entering it again asks for an
  // overriding method in this unit.
  ASSERT_TRUE(Inspector->SetEventText(QStringLiteral("Button1"), QStringLiteral("OnEnter"), QStringLiteral("BaseEnter")));
  EXPECT_TRUE(MatchesGolden(QStringLiteral("override")));
  EXPECT_TRUE(Log.Lines.contains(QStringLiteral("HasAncestor = True"))) << Log.Lines.join(u'\n').toStdString();
  EXPECT_EQ(Form->DesignerLog(), QStringList({"CreateMethod BaseEnter: bound to the unit's method",
                                              "SetMethodValue Button1.OnEnter = BaseEnter", "ShowMethod BaseEnter"}));
}

TEST_F(MethodPropsTest, ANewHandlerReplacingAnotherComponentsMethodChainsIt) {
  THostFormModel Model = MethodPropsForm();
  // The present handler belongs to another object, Frame11, and not to the form. It is therefore
  // not renamed; a new method is made and the old one is called from it.
  Model.MethodProperties[QStringLiteral("Button1")][0] = {QStringLiteral("OnClick"), ota::mvOtherObject, QStringLiteral("FrameButtonClick")};
  Model.HandlerObjects[QStringLiteral("Button1")][QStringLiteral("OnClick")] = QStringLiteral("Frame11");
  OpenForm(Model);
  ASSERT_TRUE(Inspector->SetEventText(QStringLiteral("Button1"), QStringLiteral("OnClick"), QStringLiteral("Button1Click")));
  // The same golden text as for a plain new handler: the engine's part does not differ, and the
  // chained call is left to the designer, whose log shows it after the assignment and before the
  // method is shown.
  EXPECT_TRUE(MatchesGolden(QStringLiteral("new")));
  EXPECT_EQ(Form->DesignerLog(), QStringList({"CreateMethod Button1Click: bound to the unit's method",
                                              "SetMethodValue Button1.OnClick = Button1Click",
                                              "ChainCall Button1Click -> Frame11.FrameButtonClick(Sender: TObject)",
                                              "ShowMethod Button1Click"}));
}

TEST_F(MethodPropsTest, ASelectionWithAnUnnamedComponentRaisesThePropertyError) {
  THostFormModel Model = MethodPropsForm();
  Model.Components.push_back({QString(), QStringLiteral("TButton"), true, QStringLiteral("Form1")});
  OpenForm(Model);
  // The second selected component has no name. The whole request is refused up front, so Button1,
  // which could have been served, gets nothing either: no text, no designer call.
  EXPECT_FALSE(Inspector->SetEventText(QStringLiteral("Button1"), QStringLiteral("OnClick"), QStringLiteral("Button1Click"),
                                       {QStringLiteral("Button1"), QString()}));
  EXPECT_EQ(Inspector->Log().last(), QStringLiteral("error: ") + SCannotCreateName);
  EXPECT_EQ(Text(), QString::fromStdString(FixtureBytes()));
  EXPECT_TRUE(Form->DesignerLog().isEmpty());
}

TEST_F(MethodPropsTest, ASelectionOfTwoGetsTheHandlerWithoutAChain) {
  THostFormModel Model = MethodPropsForm();
  // The same foreign handler as in the chaining test, so the missing ChainCall can only come from
  // selecting two components.
  Model.MethodProperties[QStringLiteral("Button1")][0] = {QStringLiteral("OnClick"), ota::mvOtherObject, QStringLiteral("FrameButtonClick")};
  Model.HandlerObjects[QStringLiteral("Button1")][QStringLiteral("OnClick")] = QStringLiteral("Frame11");
  // Button2's own handler is taken away, so its value at the end shows that the new one was
  // assigned to the whole selection.
  Model.MethodProperties[QStringLiteral("Button2")][0] = {QStringLiteral("OnClick"), ota::mvNone, QString()};
  OpenForm(Model);
  ASSERT_TRUE(Inspector->SetEventText(QStringLiteral("Button1"), QStringLiteral("OnClick"), QStringLiteral("Button1Click"),
                                      {QStringLiteral("Button1"), QStringLiteral("Button2")}));
  EXPECT_TRUE(MatchesGolden(QStringLiteral("new")));
  EXPECT_TRUE(Form->DesignerLog().filter(QStringLiteral("ChainCall")).isEmpty());
  EXPECT_EQ(Handler(QStringLiteral("Button2"), QStringLiteral("OnClick")), QStringLiteral("Button1Click"));
}

TEST_F(MethodPropsTest, OnCreateAsCtorPlacesANewFormCreateWhereAConstructorGoes) {
  for (const bool AsCtor : {true, false}) {
    SCOPED_TRACE(AsCtor ? "as constructor" : "as procedure");
    OpenForm();
    MethodPropertyOptions()->SetOnCreateAsCtor(AsCtor);
    ASSERT_TRUE(Inspector->DoubleClickEvent(QStringLiteral("Form1"), QStringLiteral("OnCreate")));
    // Both settings give the method the same name, Form1Create; the two golden texts differ in
    // what the option makes of it in the unit.
    EXPECT_TRUE(MatchesGolden(AsCtor ? QStringLiteral("ctor") : QStringLiteral("create")));
    EXPECT_EQ(Handler(QStringLiteral("Form1"), QStringLiteral("OnCreate")), QStringLiteral("Form1Create"));
    Host.CloseBuffer(Buffer);
  }
}

TEST_F(MethodPropsTest, AnEventOfAnotherTypeIsWrittenWithItsParameters) {
  // Edit1's class without an editor of its own for OnKeyPress.
  THostFormModel Model = MethodPropsForm();
  Model.OwnEventEditors.clear();
  OpenForm(Model);
  // With this the proposed name is Edit1_KeyPress, so the golden text covers the separator along
  // with the var parameter of the key event.
  MethodPropertyOptions()->SetConcatStr(QStringLiteral("_"));
  ASSERT_TRUE(Inspector->DoubleClickEvent(QStringLiteral("Edit1"), QStringLiteral("OnKeyPress")));
  EXPECT_TRUE(MatchesGolden(QStringLiteral("keypress")));
}

// --- failures of the engine --------------------------------------------------------------------

TEST_F(MethodPropsTest, AnUnsynchronisedModuleEndsSilentlyAndTheDesignerMakesTheHandler) {
  // A file the module cache does not hold as a source module.
  OpenForm(MethodPropsForm(), FixtureBytes(), false, QStringLiteral("MethodProps.txt"));
  TExceptionCapture Errors;
  ASSERT_TRUE(Inspector->SetEventText(QStringLiteral("Button1"), QStringLiteral("OnClick"), QStringLiteral("Button1Click")));
  EXPECT_EQ(Text(), QString::fromStdString(FixtureBytes()));
  // The silent abort reaches the handler, which shows nothing of it.
  EXPECT_EQ(Errors.Caught, QStringList{QStringLiteral("EAbort")});
  // "Added" in place of "bound": the designer found no such method in the unit and made one itself
  // from the event's parameters. The user still gets a working handler.
  EXPECT_EQ(Form->DesignerLog(), QStringList({"CreateMethod Button1Click: added (Sender: TObject)",
                                              "SetMethodValue Button1.OnClick = Button1Click", "ShowMethod Button1Click"}));
}

TEST_F(MethodPropsTest, AModuleEditorThatRaisesReachesTheApplicationsHandlerAndTheDesignerGoesOn) {
  // A NUL character after the unit's end: the module parses, but its buffer cannot be edited.
  std::string Bytes = FixtureBytes();
  // The explicit length keeps the NUL; built from the literal alone, the string would end at its
  // first character and add nothing.
  Bytes += std::string("\0\r\n", 3);
  OpenForm(MethodPropsForm(), Bytes);
  TExceptionCapture Errors;
  ASSERT_TRUE(Inspector->SetEventText(QStringLiteral("Button1"), QStringLiteral("OnClick"), QStringLiteral("Button1Click")));
  EXPECT_EQ(Host.BufferBytes(Buffer), Bytes);
  // Exactly one error is expected, since a second report would mean that the failed edit was tried
  // again or announced twice.
  ASSERT_EQ(Errors.Caught.size(), 1) << Errors.Caught.join(u'\n').toStdString();
  EXPECT_TRUE(Errors.Caught.first().startsWith(QStringLiteral("Kyx cannot edit source."))) << Errors.Caught.first().toStdString();
  EXPECT_EQ(Form->DesignerLog().first(), QStringLiteral("CreateMethod Button1Click: added (Sender: TObject)"));
  EXPECT_EQ(Handler(QStringLiteral("Button1"), QStringLiteral("OnClick")), QStringLiteral("Button1Click"));
}

TEST_F(MethodPropsTest, ARenameThePropagationCannotWriteIsReportedAndTheDesignerRenameStays) {
  std::string Bytes = FixtureBytes();
  Bytes += std::string("\0\r\n", 3);
  OpenForm(MethodPropsForm(), Bytes);
  TEditorScripts::Add(etRenameScopeData, [](TEditable&) { return true; });
  TExceptionCapture Errors;
  // Propagation is on by default, so the designer renames first and then the engine fails on the
  // unit. The error is reported, the source stays untouched, and the designer's new name is not
  // rolled back.
  ASSERT_TRUE(Inspector->SetEventText(QStringLiteral("Button2"), QStringLiteral("OnClick"), QStringLiteral("OkClick")));
  EXPECT_EQ(Host.BufferBytes(Buffer), Bytes);
  ASSERT_EQ(Errors.Caught.size(), 1) << Errors.Caught.join(u'\n').toStdString();
  EXPECT_EQ(Handler(QStringLiteral("Button2"), QStringLiteral("OnClick")), QStringLiteral("OkClick"));
}

// --- real units ----------------------------------------------------------------------------------

// A Lazarus form unit with an include file and conditional blocks: a new handler adds its
// declaration and its implementation, and nothing else changes.
TEST_F(MethodPropsTest, AHandlerInARealUnitAddsOnlyItsDeclarationAndImplementation) {
  const QString Path = QStringLiteral("/usr/lib/lazarus/2.2.6/ide/macropromptdlg.pas");
  QFile File(Path);
  if (!File.open(QIODevice::ReadOnly)) GTEST_SKIP() << "no Lazarus sources";
  const std::string Bytes = File.readAll().toStdString();
  THostFormModel Model;
  Model.Root = {QStringLiteral("MacroPrompDialog"), QStringLiteral("TMacroPrompDialog"), true, QString()};
  Model.Components = {{QStringLiteral("DataEdit"), QStringLiteral("TEdit"), true, QStringLiteral("MacroPrompDialog")},
                      {QStringLiteral("OkButton"), QStringLiteral("TButton"), true, QStringLiteral("MacroPrompDialog")}};
  Model.MethodProperties[QStringLiteral("DataEdit")] = {{QStringLiteral("OnChange"), ota::mvNone, QString()}};
  Model.MethodProperties[QStringLiteral("OkButton")] = {{QStringLiteral("OnClick"), ota::mvRootMethod, QStringLiteral("OkButtonClick")}};
  Model.Methods = {QStringLiteral("OkButtonClick"), QStringLiteral("CancelButtonClick")};
  OpenForm(Model, Bytes, true, QStringLiteral("macropromptdlg.pas"));
  ASSERT_TRUE(Inspector->DoubleClickEvent(QStringLiteral("DataEdit"), QStringLiteral("OnChange")));
  // Splitting at either kind of line break makes the comparison one of line contents, whichever
  // break the source uses.
  const QRegularExpression LineBreak(QStringLiteral("\\r\\n|\\n"));
  const QStringList Before = QString::fromStdString(Bytes).split(LineBreak);
  QStringList After = Text().split(LineBreak);
  EXPECT_EQ(Text().count(QStringLiteral("\\r\\n")), 0) << "the unit keeps its line breaks";
  // Take out exactly the lines of the new handler: what remains is the unit as it was.
  const auto Decl = After.indexOf(QRegularExpression(QStringLiteral("^\\s+procedure DataEditChange\\(Sender: TObject\\);$")));
  ASSERT_GE(Decl, 0) << Text().toStdString();
  // Removed before the implementation is looked up, so the index found next already fits the
  // shortened list. Taken the other way round, one of the two would be off by a line.
  After.removeAt(Decl);
  const auto Impl = After.indexOf(QRegularExpression(QStringLiteral("^procedure TMacroPrompDialog\\.DataEditChange\\(Sender: TObject\\);$")));
  ASSERT_GE(Impl, 0) << Text().toStdString();
  // The implementation: heading, begin, an empty line, end and the blank line to the next routine.
  ASSERT_LT(Impl + 4, After.size());
  EXPECT_EQ(After[Impl + 1], QStringLiteral("begin"));
  EXPECT_EQ(After[Impl + 2], QString());
  EXPECT_EQ(After[Impl + 3], QStringLiteral("end;"));
  EXPECT_EQ(After[Impl + 4], QString());
  // Five lines, from the heading at Impl to the blank line at Impl + 4, whose contents were
  // checked above. Any further edit by the engine would survive this and show up in the comparison
  // with Before.
  After.remove(Impl, 5);
  EXPECT_EQ(After, Before) << Text().toStdString();
  EXPECT_TRUE(Form->DesignerLog().contains(QStringLiteral("CreateMethod DataEditChange: bound to the unit's method")));
}

}  // namespace
}  // namespace kyx::test
