// The IDE commands of the command data module on the stand-in host: the actions and their
// place in the action list and the IDE's, the common frame, the later subsystems and code
// wizards they reach, closing the other files, the sync edit of a method, Find selected
// Component, the non-visual components, the package classes report and the .NET import.
#include "CommandMenuTestSupport.h"
#include "CommandModuleTestSupport.h"

#include "Editing/EditorInterfaces.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/Scripting.h"
#include "IDEExplorer/AssemblyImport/AssemblyImportFrm.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/JarnexDM.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostFormDesigner.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/ToolsAPI/NTAServices.h"
#include "Platform/Vcl/ActnList.h"
#include "ToolsApi/KyxMenuServices.h"
#include "ToolsApi/KyxServices.h"
#include "ToolsApi/KyxToolsAPI.h"
#include "ToolsApi/SourceIndexerServices.h"
#include "ToolsApi/UsageLogger.h"
#include "World/Kyx.Exceptions.h"
#include "World/TextStrm.h"
#include "support/TempDir.h"
#include "Platform/Rtl/Classes.h"
#include "support/gui/GuiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QDialog>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

// Code wizards registered under the class names the commands run; each records its run.
namespace kyx::test::jarnexcommands_wizards {

// Common base of the recording wizards. It defines no Run of its own; the derived classes override
// Run and write their class name to the one list they share.
class TCmdRecordingWizard : public TModuleEditorWizard {
public:
  using TModuleEditorWizard::TModuleEditorWizard;
  // Pascal is enough here: the tests that run a wizard first open the Pascal fixture unit.
  static TSourceLanguages SupportedLanguages() { return {lanPascal}; }
  // The list is a static inside a base class function, so the derived wizards append to the same
  // list and the order of runs is kept across classes. It outlives a test, so it has to be cleared
  // before a comparison.
  static QStringList& Runs() {
    static QStringList List;
    return List;
  }
};

// The class name matters twice: the commands ask for a wizard by it, and #Name turns the same
// token into the recorded text. TModuleResStrWizard, for example, records "TModuleResStrWizard".
// Renaming one of these classes breaks the link to its command.
#define KYX_CMD_TEST_WIZARD(Name)                                     \
  class Name : public TCmdRecordingWizard {                           \
  public:                                                             \
    using TCmdRecordingWizard::TCmdRecordingWizard;                   \
    void Run() override { Runs() << QStringLiteral(#Name); }          \
  };
KYX_CMD_TEST_WIZARD(TModuleResStrWizard)
KYX_CMD_TEST_WIZARD(TMultiFileStringWizard)
KYX_CMD_TEST_WIZARD(TFormAcceleratorWizard)
KYX_CMD_TEST_WIZARD(TActionShortcutWizard)
KYX_CMD_TEST_WIZARD(TWithStatementConverterWizard)
#undef KYX_CMD_TEST_WIZARD

// The resource string wizard of the cursor; it raises what the test asks.
class TCurTokenResStrWizard : public TCmdRecordingWizard {
public:
  using TCmdRecordingWizard::TCmdRecordingWizard;
  // The underscore in Runs_ is needed: an enumerator called Runs would hide the inherited function
  // Runs() inside this class.
  enum TOutcome { Runs_, NothingFound, OtherError };
  // Returns a reference, so a test sets the outcome by assignment. The value lasts for the whole
  // process; BeforeModule puts it back to Runs_ so that one test's failure does not leak into the
  // next.
  static TOutcome& Outcome() {
    static TOutcome Value = Runs_;
    return Value;
  }
  // The run is recorded before anything is thrown, so a run that fails still shows up in Runs().
  void Run() override {
    Runs() << QStringLiteral("TCurTokenResStrWizard");
    // The command treats the two exception types differently: this one ends as a message to the
    // user, the other one leaves the handler.
    if (Outcome() == NothingFound) throw EKyxNothingSelectedOrFound(QStringLiteral("No string literal at the cursor"));
    if (Outcome() == OtherError) throw EKvToolsException(QStringLiteral("wizard failed"));
  }
};

}  // namespace kyx::test::jarnexcommands_wizards

namespace kyx::test {
namespace jarnexcommands {

namespace wiz = jarnexcommands_wizards;

// Lines (1-based) of tests/data/delphiide/EntitySignatures.pas.
constexpr int CmdDoItBodyLine = 49;
// No entity lies at this line, which is what the failing sync edit test relies on.
constexpr int CmdBlankLine = 2;

// The command data module whose frame answer the test sets.
using TFramedJarnexModule = TFramedCommandModule<TJarnexDataModule>;

// A source indexer that records the searches in the current file.
class TCmdRecordingIndexer : public TNullIndexerInterface {
public:
  // Searched names in call order, duplicates included; a failed command must leave this list
  // empty.
  QStringList Calls;
  // The base class is the null indexer, so this has to say false for code that asks first to treat
  // the object as a working indexer.
  bool IsNull() override { return false; }
  void SearchIdentifierInCurFile(const QString& Id) override { Calls << Id; }
};

// Points KYX_ASSEMBLY_IMPORTER_DIR at a folder while it lives.
class TCmdImporterDir {
public:
  // The old value and the flag are read in the initializer list, before the body overwrites the
  // variable. Reading them later would save the test's own folder.
  explicit TCmdImporterDir(const QString& Dir)
      : FPrevious(qgetenv("KYX_ASSEMBLY_IMPORTER_DIR")), FWasSet(qEnvironmentVariableIsSet("KYX_ASSEMBLY_IMPORTER_DIR")) {
    qputenv("KYX_ASSEMBLY_IMPORTER_DIR", Dir.toLocal8Bit());
  }
  // An unset variable is removed again instead of being set to an empty value, which other code
  // could tell apart.
  ~TCmdImporterDir() {
    if (FWasSet)
      qputenv("KYX_ASSEMBLY_IMPORTER_DIR", FPrevious);
    else
      qunsetenv("KYX_ASSEMBLY_IMPORTER_DIR");
  }

private:
  QByteArray FPrevious;
  // qgetenv gives an empty array both for an unset variable and for an empty one; this flag keeps
  // the two cases apart.
  bool FWasSet;
};

// Fixture of all tests here. It registers the recording wizards and gives access to the call logs
// of the subsystems, so a test can compare what a command reached with a plain list of names.
class JarnexCommandsTest : public CommandModuleTestBase<TFramedJarnexModule> {
 protected:
  // The module editors are initialized before wizards are registered with them. The two static
  // records are reset here because they still hold what the previous test left.
  void BeforeModule() override {
    InitModuleEditors();
    for (TModuleEditorWizardClass Wizard : Wizards()) RegisterModuleEditorWizard(Wizard);
    wiz::TCmdRecordingWizard::Runs().clear();
    wiz::TCurTokenResStrWizard::Outcome() = wiz::TCurTokenResStrWizard::Runs_;
  }
  // Goes the opposite way to BeforeModule: wizards are taken out before the module editors are
  // finalized. The stream function is global and the report test replaces it, so it is reset here
  // to keep that replacement out of later tests.
  void AfterModule() override {
    for (TModuleEditorWizardClass Wizard : Wizards()) UnregisterModuleEditorWizard(Wizard);
    FinalizeModuleEditors();
    TTextStream::SetCreateStreamFunc({});
  }

  // Registering and unregistering both walk this list, so the two cannot drift apart. A new
  // recording wizard has to be added here, or its command will not find it.
  static std::vector<TModuleEditorWizardClass> Wizards() {
    return {ModuleEditorWizardClassOf<wiz::TCurTokenResStrWizard>(), ModuleEditorWizardClassOf<wiz::TModuleResStrWizard>(),
            ModuleEditorWizardClassOf<wiz::TMultiFileStringWizard>(), ModuleEditorWizardClassOf<wiz::TFormAcceleratorWizard>(),
            ModuleEditorWizardClassOf<wiz::TActionShortcutWizard>(),
            ModuleEditorWizardClassOf<wiz::TWithStatementConverterWizard>()};
  }
  // Joins the logs of the four subsystems into one list of "Subsystem.Call" entries, such as
  // "Decorations.ShowLiveDocForm". The entries are grouped by subsystem in the order of the Add
  // calls, so the list does not show which of two subsystems was called first.
  static QStringList AllCalls() {
    QStringList Calls;
    auto Add = [&Calls](const QString& Subsystem, const TSubsystemCallLog* Log) {
      // The dynamic_cast gives null for a subsystem that is absent or keeps no call log; such a
      // subsystem adds nothing to the list.
      if (!Log) return;
      for (const QString& Call : Log->Calls()) Calls << Subsystem + QLatin1Char('.') + Call;
    };
    Add(QStringLiteral("Explorer"), dynamic_cast<TSubsystemCallLog*>(AddinSubsystems().Explorer()));
    Add(QStringLiteral("Wizards"), dynamic_cast<TSubsystemCallLog*>(AddinSubsystems().Wizards()));
    Add(QStringLiteral("Analysis"), dynamic_cast<TSubsystemCallLog*>(AddinSubsystems().Analysis()));
    Add(QStringLiteral("Decorations"), dynamic_cast<TSubsystemCallLog*>(AddinSubsystems().Decorations()));
    return Calls;
  }
  // Covers the same four subsystems as AllCalls. A subsystem added to one of the two must be added
  // to the other, or old calls would show up in a later comparison.
  static void ClearAllCalls() {
    for (TObject* Subsystem : std::initializer_list<TObject*>{AddinSubsystems().Explorer(), AddinSubsystems().Wizards(),
                                                               AddinSubsystems().Analysis(), AddinSubsystems().Decorations()})
      if (auto* Log = dynamic_cast<TSubsystemCallLog*>(Subsystem)) Log->ClearCalls();
  }
  // A file other than the fixture, open in its own buffer.
  std::shared_ptr<ota::IOTAEditBuffer> OpenNamed(const QString& Name, const std::string& Text = "x") {
    // The short name is resolved in the test folder, the same way IsOpen does it, so both can be
    // given the same name.
    return Host.OpenBuffer(Dir.File(Name), Text);
  }
  bool IsOpen(const QString& Name) const { return Utils().GetSourceEditor(Dir.File(Name)) != nullptr; }
  // Form1 with Button1 and a component without a name; a non-visual component's window.
  static ota::host::THostFormModel CmdSampleForm() {
    ota::host::THostFormModel Model;
    Model.Root = {QStringLiteral("Form1"), QStringLiteral("TForm1"), true, QStringLiteral("Application")};
    // The second component has an empty name on purpose: selecting QString() then picks it and
    // leads to the message for unnamed components.
    Model.Components = {{QStringLiteral("Button1"), QStringLiteral("TButton"), true, QStringLiteral("Form1")},
                        {QString(), QStringLiteral("TTimer"), false, QStringLiteral("Form1")}};
    // Two windows, so that hiding can be seen to pick one: the expected log names TContainer alone
    // and TButton stays untouched.
    Model.ChildWindows = {QStringLiteral("TButton"), QStringLiteral("TContainer")};
    return Model;
  }

};

using THandler = void (TJarnexDataModule::*)(TObject*);

// ---- the actions ---------------------------------------------------------------------------------

TEST_F(JarnexCommandsTest, TheSeventeenCommandsFollowTheEditorToolCommands) {
  // The data file holds one line per command in action list order, with five fields separated by
  // tabs: name, caption, tag, image index and hint.
  QFile File(TestDataDir() + QStringLiteral("/delphiide/JarnexDM.commands.txt"));
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  const QStringList Expected = QString::fromUtf8(File.readAll()).split(u'\n', Qt::SkipEmptyParts);
  // 98 editor tool commands at indexes 0 to 97 and 17 IDE commands at 98 to 114 make 115. A new
  // command changes this total, the data file and the proxy counts further down.
  ASSERT_EQ(Module->KyxActions->ActionCount(), 115);
  QStringList Actual;
  for (int I = 98; I < Module->KyxActions->ActionCount(); ++I) {
    TCustomAction* A = Module->KyxActions->Actions(I);
    Actual << QStringList{A->objectName(), A->Caption(), QString::number(A->Tag()), QString::number(A->ImageIndex()),
                          A->Hint()}
                  .join(u'\t');
    EXPECT_EQ(A->Category(), QStringLiteral("Kyx")) << A->objectName().toStdString();
    // Every command has its usage operation in the editor group.
    const int Operation = UsageLogger()->FindOperation(A->objectName());
    // The result is used as an index in the next check, so a missing operation has to end the test
    // here.
    ASSERT_GE(Operation, 0) << A->objectName().toStdString();
    EXPECT_EQ(UsageLogger()->Entries(Operation)->Group, QStringLiteral("Editor"));
  }
  // Must hold before the loop, which reads both lists with the index of one.
  ASSERT_EQ(Actual.size(), Expected.size());
  for (int I = 0; I < Expected.size(); ++I) EXPECT_EQ(Actual[I], Expected[I]) << "line " << I + 1;
  EXPECT_EQ(Module->FindAction(QStringLiteral("KyxSyncEditAction")), Module->KyxSyncEditAction);
  // Fixes the border from the other side: the last editor tool command sits directly before the
  // first IDE command at 98.
  EXPECT_EQ(Module->KyxActions->Actions(97), Module->KyxPropertiesAction);
}

// The comparison includes the order: inherited names come first and the ones added by this module
// follow. A command newly limited to Pascal has to be entered at its place.
TEST_F(JarnexCommandsTest, PascalOnlyCommandsAreAddedToTheInheritedList) {
  QStringList Pascal;
  for (TCustomAction* A : Module->PascalActions()) Pascal << A->objectName();
  EXPECT_EQ(Pascal, (QStringList{"KyxSyncDeclImplAction", "KyxPastePrototypeAction", "KyxAddOperatorsAction",
                                 "KyxAddProcedureAction", "KyxNormalizeLocalsAction", "KyxNormalizeLocalsModuleAction",
                                 "KyxNormalizeUsesAction", "KyxNormalizeUsesAlternateAction", "KyxComponentNameAction",
                                 "KyxDepgrafAction", "KyxResourceStringAction", "KyxModuleStringWizard",
                                 "KyxMultiFileStringWizardAction", "KyxWithConverterAction"}));
  // A Pascal unit shows them.
  OpenSettled();
  EXPECT_TRUE(Module->KyxDepgrafAction->Visible());
  // This command is not in the Pascal list; it is checked beside one that is, to show that both
  // kinds are visible for a Pascal unit.
  EXPECT_TRUE(Module->KyxCloseAllAction->Visible());
}

TEST_F(JarnexCommandsTest, OneProxyPerCommandInTheIDEsActionList) {
  const auto IDEList = TToolsAPIUtils::GetNTAServices()->ActionList();
  // Taken before any proxy exists, so the later counts hold whatever number of actions the host
  // brings along. The last check of the test comes back to this number.
  const int HostActions = IDEList->ActionCount();
  // Proxies have to be created before they can be moved to the IDE's list.
  Module->CreateActionProxies();
  Module->MoveProxiesToIDE();
  ASSERT_EQ(IDEList->ActionCount(), HostActions + 115);
  int Kyx = 0;
  for (int I = 0; I < IDEList->ActionCount(); ++I)
    if (IDEList->ActionCategory(IDEList->Actions(I)) == QStringLiteral("Kyx")) ++Kyx;
  EXPECT_EQ(Kyx, 115);
  for (TAction* Command : {Module->KyxLiveDocAction, Module->KyxSyncEditAction, Module->KyxCloseAllAction}) {
    SCOPED_TRACE(Command->objectName().toStdString());
    auto* Proxy = qobject_cast<TAction*>(IDEList->FindAction(Command->objectName()));
    ASSERT_NE(Proxy, nullptr);
    // A command's image index is shifted by the place where the module's images start in the IDE's
    // list. With an offset of 40, image 5 becomes 45. A negative index means no image and must
    // stay -1; shifting it would give 39, the picture of something else.
    EXPECT_EQ(Proxy->ImageIndex(), Command->ImageIndex() < 0 ? -1 : Command->ImageIndex() + Module->KyxImagesOffset());
    EXPECT_EQ(Proxy->Tag(), Command->Tag());
  }
  // A proxy runs its command once.
  IDEList->FindAction(QStringLiteral("KyxLiveDocAction"))->trigger();
  EXPECT_EQ(AllCalls(), QStringList{QStringLiteral("Decorations.ShowLiveDocForm")});
  EXPECT_EQ(UsesOf(QStringLiteral("KyxLiveDocAction")), 1);
  // Removes exactly the proxies: the list shrinks from HostActions + 115 back to HostActions.
  Module->FreeIDEActions();
  EXPECT_EQ(IDEList->ActionCount(), HostActions);
}

// The command menu of the IDE's action list with the services that name its groups.
class JarnexCommandsMenuTest : public JarnexCommandsTest {
 protected:
  // The services start before the base set-up and TearDown shuts them down after the base
  // tear-down, so they outlive whatever the base fixture builds on them.
  void SetUp() override {
    KyxMenuServicesStartUp();
    KyxServicesStartUp();
    JarnexCommandsTest::SetUp();
  }
  void TearDown() override {
    JarnexCommandsTest::TearDown();
    KyxServicesShutDown();
    KyxToolsAPIShutDown();
    KyxMenuServicesShutDown();
  }
  // Looks at the direct items of the menu alone and compares the whole caption. Without a match
  // the result is null, which the caller has to check.
  static QMenu* SubMenuNamed(QMenu* Menu, const QString& Caption) {
    for (QAction* Item : Menu->actions())
      if (Item->menu() && Item->text() == Caption) return Item->menu();
    return nullptr;
  }
};

TEST_F(JarnexCommandsMenuTest, TheCommandMenuOnTheMenuBarHoldsTheIDECommands) {
  // Ownership of the options moves on with the next call; the local pointer is empty from then on.
  auto Options = std::make_unique<TDelphiIDEIntegrationOptions>(Module.get());
  SetIDEIntegrationOptions(std::move(Options));
  Module->KyxShowExplorerItem->setText(QStringLiteral("Corvane Quillion"));
  // The order of these five calls counts: the menu items and the place of the actions menu come
  // first, then the proxies are created and moved to the IDE, and the commands are installed into
  // the menu last.
  Module->InsertMainMenuItems();
  Module->MoveActionsMenu();
  Module->CreateActionProxies();
  Module->MoveProxiesToIDE();
  Module->InstallMenuCommands();
  QMenu* Menu = Module->KyxActionsItem->menu();
  ASSERT_NE(Menu, nullptr);
  QMenu* Tools = SubMenuNamed(Menu, QStringLiteral("Tools"));
  QMenu* TextTools = SubMenuNamed(Menu, QStringLiteral("Text Tools"));
  QMenu* Conversion = SubMenuNamed(Menu, QStringLiteral("Conversion"));
  // The checks below read all three menus, so a missing one ends the test here.
  ASSERT_TRUE(Tools && TextTools && Conversion);
  // The IDE commands follow the editor tool commands of their group after a separator.
  EXPECT_EQ(CommandMenuText(Tools), QStringLiteral("Use...\nOpen Unit...\nLocate Type\n-\nInsert Attributes...\n"
                                                "Creational Wizard...\nEvent handler view\n"
                                                "Extract Class definitions from Assembly\n-\nClose all other files\n"
                                                "Unit Dependencies...\nLinked Module Analyzer...\n"
                                                "Accelerator Key wizard...\nAction list Shortcut wizard...\n"
                                                "Editor Search Bar\nConvert with statement\n-\n"
                                                "Hide non-visual Components\nShow non-visual Components\n"
                                                "Package classes report..."));
  // For the other two menus the test asks just whether certain lines are present, so their order
  // and remaining items can change without breaking it.
  QStringList Lines = CommandMenuText(Conversion).split(u'\n');
  EXPECT_TRUE(Lines.contains(QStringLiteral("String to resourcestring"))) << Lines.join(u'|').toStdString();
  EXPECT_TRUE(Lines.contains(QStringLiteral("Multi File String Wizard...")));
  Lines = CommandMenuText(TextTools).split(u'\n');
  EXPECT_TRUE(Lines.contains(QStringLiteral("Sync Edit Method"))) << Lines.join(u'|').toStdString();
  EXPECT_TRUE(Lines.contains(QStringLiteral("Insert Component Name")));

  QMainWindow* Window = Host.Ui().MainWindow();
  Window->resize(900, 840);
  Window->show();
  // Lets the window be laid out first, since the pop-up positions below are computed from its
  // geometry.
  QApplication::processEvents();
  QMenuBar* Bar = Host.Ui().MenuBar();
  Menu->popup(Window->mapToGlobal(Bar->actionGeometry(Module->KyxActionsItem).bottomLeft()));
  QApplication::processEvents();
  QAction* ToolsItem = Tools->menuAction();
  // The submenu is opened by hand at the right edge of its own item, so it must follow the pop-up
  // of the parent menu, whose position it uses.
  Tools->popup(Menu->mapToGlobal(Menu->actionGeometry(ToolsItem).topRight()));
  QApplication::processEvents();
  QPixmap Picture = Window->grab();
  {
    // The pop-ups are windows of their own: draw them onto the main window's picture.
    QPainter Painter(&Picture);
    Painter.drawPixmap(Window->mapFromGlobal(Menu->pos()), Menu->grab());
    Painter.drawPixmap(Window->mapFromGlobal(Tools->pos()), Tools->grab());
  }
  // Checks that a picture was saved, not what it shows; the content is for a person to look at.
  EXPECT_FALSE(SaveScreenshot(Picture, QStringLiteral("KyxActionsItem-idecommands")).isEmpty());
  Tools->hide();
  Menu->hide();
  Window->hide();
}

// ---- the common frame, later subsystems and wizards ---------------------------------------------

TEST_F(JarnexCommandsTest, EachCommandReachesItsSubsystemOrWizardOnceAndCountsOneUse) {
  struct TCase {
    const char* Action;
    THandler Handler;
    // The complete expected list, not a selection. An empty list therefore states that the command
    // must reach no subsystem, and the same goes for WizardRuns.
    QStringList Calls;
    QStringList WizardRuns;
  };
  const TCase Cases[] = {
      {"KyxLiveDocAction", &TJarnexDataModule::KyxLiveDocActionExecute, {"Decorations.ShowLiveDocForm"}, {}},
      {"KyxDepgrafAction", &TJarnexDataModule::KyxDepgrafActionExecute, {"Decorations.ShowUnitDepsForm"}, {}},
      {"KyxModuleAnalyzerAction", &TJarnexDataModule::KyxModuleAnalyzerActionExecute,
       {"Decorations.ShowModuleAnalyzerForm"}, {}},
      {"KyxEditorSearchBarAction", &TJarnexDataModule::KyxEditorSearchBarActionExecute,
       {"Decorations.FocusMemberSearch"}, {}},
      {"KyxResourceStringAction", &TJarnexDataModule::KyxResourceStringActionExecute, {}, {"TCurTokenResStrWizard"}},
      {"KyxModuleStringWizard", &TJarnexDataModule::KyxModuleStringWizardExecute, {}, {"TModuleResStrWizard"}},
      {"KyxMultiFileStringWizardAction", &TJarnexDataModule::KyxMultiFileStringWizardActionExecute,
       {"Explorer.ShowExplorer"}, {"TMultiFileStringWizard"}},
      {"KyxAcceleratorWizardAction", &TJarnexDataModule::KyxAcceleratorWizardActionExecute, {}, {"TFormAcceleratorWizard"}},
      {"KyxShortcutWizardAction", &TJarnexDataModule::KyxShortcutWizardActionExecute, {}, {"TActionShortcutWizard"}},
      {"KyxWithConverterAction", &TJarnexDataModule::KyxWithConverterActionExecute, {},
       {"TWithStatementConverterWizard"}},
  };
  OpenSettled();
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Action);
    // Logs and runs start empty for every case, so a stray call from one command cannot be counted
    // for the next.
    ClearAllCalls();
    wiz::TCmdRecordingWizard::Runs().clear();
    // The use counts are not reset between cases, so the check compares with the count before the
    // call.
    const int Before = UsesOf(QString::fromLatin1(C.Action));
    (Module.get()->*C.Handler)(nullptr);
    EXPECT_EQ(AllCalls(), C.Calls);
    EXPECT_EQ(wiz::TCmdRecordingWizard::Runs(), C.WizardRuns);
    EXPECT_EQ(UsesOf(QString::fromLatin1(C.Action)), Before + 1);
  }
}

TEST_F(JarnexCommandsTest, ARefusedFrameRunsNothingButTheNonVisualCommandsAct) {
  // Fifteen handlers that ask the frame first; the two non-visual commands at the end of the test
  // are the ones left out. A new framed command belongs in this list.
  const THandler Framed[] = {
      &TJarnexDataModule::KyxFindComponentRefsActionExecute, &TJarnexDataModule::KyxLiveDocActionExecute,
      &TJarnexDataModule::KyxResourceStringActionExecute, &TJarnexDataModule::KyxModuleStringWizardExecute,
      &TJarnexDataModule::KyxMultiFileStringWizardActionExecute, &TJarnexDataModule::KyxCloseAllActionExecute,
      &TJarnexDataModule::KyxDepgrafActionExecute, &TJarnexDataModule::KyxModuleAnalyzerActionExecute,
      &TJarnexDataModule::KyxAcceleratorWizardActionExecute, &TJarnexDataModule::KyxShortcutWizardActionExecute,
      &TJarnexDataModule::KyxEditorSearchBarActionExecute, &TJarnexDataModule::KyxWithConverterActionExecute,
      &TJarnexDataModule::KyxPackageClassesReportActionExecute, &TJarnexDataModule::KyxComponentNameActionExecute,
      &TJarnexDataModule::KyxSyncEditActionExecute};
  // Gives the close command something to close, so that a handler ignoring the refusal would be
  // noticed.
  OpenNamed(QStringLiteral("Other.pas"));
  const auto Buffer = OpenSettled();
  const auto Form = Host.Ui().AttachForm(Buffer, CmdSampleForm());
  Link->Change();
  // From here the frame answers no. The form is attached but nothing is selected in it, so the
  // component search would raise if its body ran; the absence of an exception shows that it does
  // not.
  Module->Executable = false;
  for (THandler Handler : Framed) EXPECT_NO_THROW((Module.get()->*Handler)(nullptr));
  EXPECT_TRUE(AllCalls().isEmpty()) << AllCalls().join(u',').toStdString();
  EXPECT_TRUE(wiz::TCmdRecordingWizard::Runs().isEmpty());
  EXPECT_TRUE(IsOpen(QStringLiteral("Other.pas")));
  // Checks the counts of all IDE commands, and does so before the non-visual commands run.
  for (int I = 98; I < Module->KyxActions->ActionCount(); ++I)
    EXPECT_EQ(UsesOf(Module->KyxActions->Actions(I)->objectName()), 0);
  // The two non-visual commands pass no frame.
  Module->KyxHideNonVisualsActionExecute(nullptr);
  Module->KyxShowNonVisualsActionExecute(nullptr);
  EXPECT_EQ(Form->ChildWindowLog(), (QStringList{"hide TContainer", "show TContainer"}));
}

TEST_F(JarnexCommandsTest, ResourceStringWizardShowsNothingFoundAndLetsOtherErrorsPass) {
  OpenSettled();
  // Collects the messages shown during the whole test, so the count at the end covers both runs.
  TScriptedAnswerer Answerer;
  wiz::TCurTokenResStrWizard::Outcome() = wiz::TCurTokenResStrWizard::NothingFound;
  EXPECT_NO_THROW(Module->KyxResourceStringActionExecute(nullptr));
  // The command catches the "nothing found" exception and shows its text with "Error: " in front.
  EXPECT_EQ(Answerer.Messages(), QStringList{QStringLiteral("Error: No string literal at the cursor")});
  wiz::TCurTokenResStrWizard::Outcome() = wiz::TCurTokenResStrWizard::OtherError;
  EXPECT_THROW(Module->KyxResourceStringActionExecute(nullptr), EKvToolsException);
  // Still the one message of the first run: the second error reached the caller without being
  // shown.
  EXPECT_EQ(Answerer.Messages().size(), 1);
}

// ---- closing the other files ---------------------------------------------------------------------

TEST_F(JarnexCommandsTest, CloseAllOthersClosesOtherUnitsAndKeepsTheRest) {
  // Its view is removed on the next line. A buffer without a view is not counted among the other
  // files and stays open.
  const auto Hidden = OpenNamed(QStringLiteral("Hidden.pas"));
  Host.RemoveView(Hidden);
  // The upper case extension is intended: the file must be recognized as a unit all the same.
  OpenNamed(QStringLiteral("Other.PAS"));
  OpenNamed(QStringLiteral("Data.dfm"));
  OpenNamed(QStringLiteral("Inc.inc"));
  OpenNamed(QStringLiteral("Form.cs"));
  const auto Dirty = OpenNamed(QStringLiteral("Dirty.pas"), "unit Dirty;");
  // Typing makes the buffer modified, which sends it to the save question on closing.
  Host.TypeText(Dirty, " { typed }");
  const std::string DirtyText = Host.BufferBytes(Dirty);
  // Opened last, so it is the current unit and thereby the one file the command leaves out.
  OpenNamed(QStringLiteral("Main.pas"));
  EXPECT_EQ(Hidden->TopView(), nullptr);
  // Three of the seven files remain: the current unit, the .dfm, the .inc and the unit without a
  // view drop out. Dirty.pas is listed because the selection does not look at changes; they matter
  // at closing time.
  EXPECT_EQ(TJarnexDataModule::OtherSourceFiles(),
            (QStringList{Dir.File("Dirty.pas"), Dir.File("Form.cs"), Dir.File("Other.PAS")}));
  Module->KyxCloseAllActionExecute(nullptr);
  struct TCase {
    const char* File;
    bool Open;
  };
  const TCase Cases[] = {{"Main.pas", true},  {"Other.PAS", false}, {"Data.dfm", true}, {"Inc.inc", true},
                         {"Form.cs", false},  {"Hidden.pas", true}, {"Dirty.pas", true}};
  for (const TCase& C : Cases) EXPECT_EQ(IsOpen(QString::fromLatin1(C.File)), C.Open) << C.File;
  // The modified unit went to the save question, whose default answer keeps it open.
  EXPECT_EQ(Host.Counter(QStringLiteral("save questions")), 1);
  EXPECT_EQ(Host.BufferBytes(Dirty), DirtyText);
  EXPECT_EQ(Utils().GetCurUnitName(), Dir.File("Main.pas"));
  EXPECT_EQ(UsesOf(QStringLiteral("KyxCloseAllAction")), 1);
}

// ---- sync edit ------------------------------------------------------------------------------------

TEST_F(JarnexCommandsTest, SyncEditWithoutAnEntityRaisesAndChangesNothing) {
  const auto Buffer = OpenSettled();
  // With the button in place, the missing entity is the one reason left for the command to fail.
  Host.Ui().EditWindow()->SetSyncButton(true);
  MoveCursor(Buffer, CmdBlankLine, 1);
  const std::string Before = Host.BufferBytes(Buffer);
  try {
    Module->KyxSyncEditActionExecute(nullptr);
    FAIL() << "no exception";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("No entity found at this position"));
  }
  EXPECT_EQ(Host.BufferBytes(Buffer), Before);
  EXPECT_EQ(Host.Counter(QStringLiteral("sync edits")), 0);
  // The command must fail before it selects anything, so no block may be left behind.
  EXPECT_FALSE(Buffer->TopView()->Block()->IsValid());
}

TEST_F(JarnexCommandsTest, SyncEditSelectsTheMethodStartsSyncEditAndPutsTheCursorBack) {
  const auto Buffer = OpenSettled();
  Host.Ui().EditWindow()->SetSyncButton(true);
  auto* Button = Host.Ui().EditWindow()->findChild<QAbstractButton*>(QStringLiteral("SyncButton"));
  ASSERT_NE(Button, nullptr);
  const auto View = Buffer->TopView();
  // Starting row and column, then ending row and column. The selection is read at the moment of
  // the click because the command moves the cursor back afterwards. The expected ending column is
  // 5, as "end;" fills columns 1 to 4 and the block ends behind it.
  QList<int> BlockAtClick;
  QObject::connect(Button, &QAbstractButton::clicked, Button, [&] {
    const auto Block = View->Block();
    BlockAtClick = {Block->StartingRow(), Block->StartingColumn(), Block->EndingRow(), Block->EndingColumn()};
  });
  MoveCursor(Buffer, CmdDoItBodyLine, 5);
  const std::string Before = Host.BufferBytes(Buffer);
  Module->KyxSyncEditActionExecute(nullptr);
  EXPECT_EQ(Host.Counter(QStringLiteral("sync edits")), 1);
  // "procedure TOuter.DoIt..." on line 47 to "end;" on line 51, in edit positions.
  EXPECT_EQ(BlockAtClick, (QList<int>{47, 1, 51, 5}));
  EXPECT_EQ(View->CursorPos().Line, CmdDoItBodyLine);
  EXPECT_EQ(View->CursorPos().Col, 5);
  EXPECT_EQ(Host.BufferBytes(Buffer), Before);
  EXPECT_EQ(UsesOf(QStringLiteral("KyxSyncEditAction")), 1);
}

TEST_F(JarnexCommandsTest, SyncEditWithoutSyncButtonReportsTheIDEsRefusal) {
  const auto Buffer = OpenSettled();
  MoveCursor(Buffer, CmdDoItBodyLine, 5);
  // No SetSyncButton call comes before this one, so the edit window has no button to start sync
  // edit with.
  EXPECT_THROW(Module->KyxSyncEditActionExecute(nullptr), EKvToolsException);
  EXPECT_EQ(Host.Counter(QStringLiteral("sync edits")), 0);
}

TEST_F(JarnexCommandsTest, SyncEditLeavesTheCursorWhenTheViewOrTheModuleGoesDuringTheMessages) {
  // The view closed while the messages are processed: the closed view is not touched.
  {
    const auto Buffer = OpenSettled();
    Host.Ui().EditWindow()->SetSyncButton(true);
    MoveCursor(Buffer, CmdDoItBodyLine, 5);
    // A timer with zero delay fires when events are next processed. The test processes none itself
    // before the call, so the buffer closes in the middle of the command, after sync edit has
    // started and before the cursor would be put back.
    QTimer::singleShot(0, [this, Buffer] { Host.CloseBuffer(Buffer); });
    Module->KyxSyncEditActionExecute(nullptr);
    EXPECT_EQ(Host.Counter(QStringLiteral("sync edits")), 1);
    EXPECT_TRUE(Host.Failures().isEmpty()) << Host.Failures().join(u'\n').toStdString();
  }
  // The data module freed meanwhile (the add-in unloading).
  {
    const auto Buffer = OpenSettled();
    MoveCursor(Buffer, CmdDoItBodyLine, 5);
    QTimer::singleShot(0, [this, Buffer] {
      // Destroys the data module while its own handler is still running. After processing messages
      // the handler may therefore touch no member until it knows that the module still exists.
      Module.reset();
      ota::TOTAEditPos Elsewhere;
      Elsewhere.Line = 3;
      Elsewhere.Col = 1;
      Buffer->TopView()->SetCursorPos(Elsewhere);
    });
    // The timer empties Module during the call. Raw is taken beforehand and must not be used after
    // the handler returns.
    TJarnexDataModule* Raw = Module.get();
    Raw->KyxSyncEditActionExecute(nullptr);
    EXPECT_EQ(Module, nullptr);
    EXPECT_EQ(Buffer->TopView()->CursorPos().Line, 3);
  }
}

// ---- the form designer -------------------------------------------------------------------------

TEST_F(JarnexCommandsTest, FindSelectedComponentSearchesTheSelectedName) {
  // Shared with the module's services: the test keeps its own reference to read the recorded
  // searches.
  auto Indexer = std::make_shared<TCmdRecordingIndexer>();
  SetSourceIndexerInterface(Indexer);
  const auto Buffer = OpenSettled();
  // Runs the command and returns the text of its exception, or an empty string when it went
  // through, so success and failure can be compared alike.
  auto Message = [this]() -> QString {
    try {
      Module->KyxFindComponentRefsActionExecute(nullptr);
    } catch (const EKvToolsException& E) {
      return E.Message();
    }
    return QString();
  };
  // No form at all.
  EXPECT_EQ(Message(), QStringLiteral("No component selected in designer"));
  const auto Form = Host.Ui().AttachForm(Buffer, CmdSampleForm());
  Link->Change();
  // A form, nothing selected.
  EXPECT_EQ(Message(), QStringLiteral("No component selected in designer"));
  // The empty name selects the unnamed timer of the sample form.
  ASSERT_TRUE(Form->SelectComponent(QString()));
  EXPECT_EQ(Message(), QStringLiteral("Unnamed component selected in designer"));
  // Covers the three calls so far: each raised before a search was started.
  EXPECT_TRUE(Indexer->Calls.isEmpty());
  ASSERT_TRUE(Form->SelectComponent(QStringLiteral("Button1")));
  EXPECT_EQ(Message(), QString());
  EXPECT_EQ(Indexer->Calls, QStringList{QStringLiteral("Button1")});
}

// ---- the package classes report ---------------------------------------------------------------

TEST_F(JarnexCommandsTest, PackageClassesReportListsTheLoadedPackagesClasses) {
  using ota::TOTAPackageType;
  // The types are given out of order, and TAlign is of kind ptkOther, which the report leaves out
  // while classes and interfaces appear.
  Host.Ui().IDE().InstallPackage(Package(QStringLiteral("/pkgs/vcl290.bpl"), QStringLiteral("/ide/lib/vcl.dcp"), 0,
                                         {TOTAPackageType{ota::ptkClass, QStringLiteral("TButton"), QStringLiteral("Vcl.StdCtrls")},
                                          TOTAPackageType{ota::ptkOther, QStringLiteral("TAlign"), QStringLiteral("Vcl.Controls")},
                                          TOTAPackageType{ota::ptkInterface, QStringLiteral("IDockManager"), QStringLiteral("Vcl.Controls")}}));
  // Installed second but reported first, which shows that the report sorts and does not follow the
  // order of installation.
  Host.Ui().IDE().InstallPackage(Package(QStringLiteral("/pkgs/tools.bpl"), QStringLiteral("/pkgs/tools.dcp"), 2,
                                         {TOTAPackageType{ota::ptkClass, QStringLiteral("TGauge"), QStringLiteral("Gauges")}}));
  QStringList Titles;
  TStringList* Written = nullptr;
  auto Lines = std::make_unique<TStringList>();
  // Lines owns the list until the test ends; Written is a plain pointer to it. The list thus
  // outlives the stream and can be read after the report is finished.
  Written = Lines.get();
  // Stands in for the choice of a destination. It captures local variables by reference, so it
  // must not stay installed beyond this test.
  TTextStream::SetCreateStreamFunc([&](const QString& Header, const QString& Title) -> std::unique_ptr<TTextStream> {
    Titles << Header << Title;
    return std::make_unique<TStringsText>(Written, false);
  });
  Module->KyxPackageClassesReportActionExecute(nullptr);
  // One header and one title with the same text. A second request for a stream would have added
  // two more entries.
  EXPECT_EQ(Titles, (QStringList{"Classes contained by loaded packages", "Classes contained by loaded packages"}));
  // A heading line, then rows ordered by package, unit and class with tabs between the columns and
  // CR LF at the end. Vcl.Controls comes before Vcl.StdCtrls, although TButton was installed
  // first.
  EXPECT_EQ(Written->Text(), QStringLiteral("Package\tUnit\tclass\r\n"
                                            "/pkgs/tools.bpl\tGauges\tTGauge\r\n"
                                            "/pkgs/vcl290.bpl\tVcl.Controls\tIDockManager\r\n"
                                            "/pkgs/vcl290.bpl\tVcl.StdCtrls\tTButton\r\n"));
  // No destination chosen: nothing written.
  Written->Clear();
  TTextStream::SetCreateStreamFunc([](const QString&, const QString&) -> std::unique_ptr<TTextStream> { return nullptr; });
  EXPECT_NO_THROW(Module->KyxPackageClassesReportActionExecute(nullptr));
  EXPECT_EQ(Written->Count(), 0);
}

// ---- the .NET import ------------------------------------------------------------------------------

class JarnexImportTest : public JarnexCommandsTest {
 protected:
  void SetUp() override {
    JarnexCommandsTest::SetUp();
    // A shell script takes the importer's place: it ignores the assembly, writes a fixed unit to
    // the path in its second argument and reports success. The doubled backslash leaves \n for the
    // shell's printf to turn into a line break.
    const QString Script = ImporterDir.Write(QStringLiteral("KvAssemblyImporter2.exe"),
                                             "#!/bin/sh\nprintf 'unit Imported;\\n' > \"$2\"\nexit 0\n");
    // Without the execute right the script could not be started as a program.
    QFile::setPermissions(Script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TAssemblyImportOptions* Options = DefAssemblyImportOptions();
    // Two bytes are enough as an assembly, since the script does not read it.
    Options->SetAssemblyName(Dir.Write(QStringLiteral("Lib.dll"), "MZ"));
    Options->SetSourceFile(Dir.File(QStringLiteral("Lib.pas")));
    Options->SetFrameworkVersion(2);
    // Both options start as false so that the presets, which turn them on for a Pascal buffer, can
    // be told from untouched values.
    Options->SetAsPascal(false);
    Options->SetPublicClassesOnly(false);
  }
  // Runs the import command; the dialog is accepted or cancelled.
  void RunImport(bool Accept) {
    // The command blocks in its modal dialog, so the answer is given by the second function while
    // the dialog is open.
    EXPECT_TRUE(RunModal([this] { Module->KyxImportAssemblyActionExecute(nullptr); },
                         [Accept](QWidget* Dialog) {
                           auto* Form = qobject_cast<QDialog*>(Dialog);
                           ASSERT_NE(Form, nullptr);
                           if (Accept)
                             Form->accept();
                           else
                             Form->reject();
                         }));
  }
  QString Target() const { return Dir.File(QStringLiteral("Lib.pas")); }

  // Must be declared before ImporterGuard, whose initializer reads its path. Members are destroyed
  // in reverse order, so the environment variable is restored before the folder goes.
  TempDir ImporterDir;
  TCmdImporterDir ImporterGuard{ImporterDir.Path()};
};

TEST_F(JarnexImportTest, ACancelledImportChangesNothing) {
  OpenSettled();
  // Drops the entries made by opening the fixture, so whatever is in the journal afterwards comes
  // from the import.
  Host.ClearJournal();
  RunImport(false);
  EXPECT_FALSE(QFile::exists(Target()));
  EXPECT_EQ(Utils().GetSourceEditor(Target()), nullptr);
  EXPECT_TRUE(Host.Journal().isEmpty()) << Host.Journal().join(u'\n').toStdString();
  // The presets of the current Pascal buffer.
  EXPECT_TRUE(DefAssemblyImportOptions()->AsPascal());
  EXPECT_TRUE(DefAssemblyImportOptions()->PublicClassesOnly());
}

TEST_F(JarnexImportTest, AnAcceptedImportOpensTheGeneratedFile) {
  // No file is opened first, so there is no current buffer to take presets from.
  RunImport(true);
  const auto Buffer = Utils().GetSourceEditor(Target());
  ASSERT_NE(Buffer, nullptr);
  // The text is exactly what the script wrote, so the file was generated first and opened
  // afterwards.
  EXPECT_EQ(Host.BufferBytes(Buffer), "unit Imported;\n");
  EXPECT_EQ(Utils().GetCurUnitName(), Target());
  // Without a buffer the options keep their values.
  EXPECT_FALSE(DefAssemblyImportOptions()->AsPascal());
}

TEST_F(JarnexImportTest, AnAcceptedImportReloadsTheFileWhenItIsOpen) {
  // The old file is on disk and open in the editor, so the import has to replace text that is
  // already loaded.
  Dir.Write(QStringLiteral("Lib.pas"), "unit Old;\n");
  const auto Buffer = Utils().OpenSourceEditor(Target());
  ASSERT_NE(Buffer, nullptr);
  // Makes another file the current one. The later check on the current unit then shows that the
  // import brought its target to the front.
  OpenNamed(QStringLiteral("Main.pas"));
  RunImport(true);
  // Asks the buffer obtained before the import: the new text has to arrive in that same buffer.
  EXPECT_EQ(Host.BufferBytes(Buffer), "unit Imported;\n");
  EXPECT_EQ(Utils().GetCurUnitName(), Target());
  // The journal is not cleared in this test, so the one expected notification is that of
  // OpenSourceEditor above. A second one would mean that the import opened the file again instead
  // of reloading it.
  int Opened = 0;
  for (const QString& Line : Host.Journal())
    if (Line.startsWith(QStringLiteral("IDE FileNotification ofnFileOpened")) && Line.contains(QStringLiteral("Lib.pas")))
      ++Opened;
  EXPECT_EQ(Opened, 1) << Host.Journal().join(u'\n').toStdString();
}

}  // namespace jarnexcommands
}  // namespace kyx::test
