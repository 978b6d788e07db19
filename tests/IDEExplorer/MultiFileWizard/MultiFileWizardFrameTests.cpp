// The multi file string wizard frame in the stand-in IDE: its actions and images, adding files
// by hand, from list files and from the project, scanning and filtering, the conversion with the
// real module resource-string wizard (the module string dialog scripted), a window closed while a
// file opens, removing, sorting, saving and the view style.
#include "IDEExplorer/DelphiIDE/TopModuleTrackerTestSupport.h"

#include "Common/Kyx.Common.Types.h"
#include "Controls/ComCtrlsEx.h"
#include "Controls/Kyx.Base.Frame.h"
#include "Editing/ModuleEditors.h"
#include "Editing/PascalEditors.h"
#include "Editing/TextHost/Scripting.h"
#include "Engine/CodePreferences.h"
#include "Engine/ResStrUtils.h"
#include "IDEExplorer/Kyx.MultiFileWizard.Frame.h"
#include "Options/Kyx.Options.Form.h"
#include "Options/Kyx.Options.Frame.h"
#include "Platform/Rtl/Classes.h"
#include "IDEExplorer/DelphiIDE/DelphiModLinks.h"
#include "Platform/ToolsAPI/IDEServices.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/ComCtrls.h"
#include "Platform/Vcl/Menus.h"
#include "Wizards/ResStrWizards.h"
#include "World/AppExceptions.h"
#include "World/ClassEx.h"
#include "World/Editable.h"
#include "World/Kyx.Exceptions.h"

#include "support/gui/GuiTestSupport.h"
#include "support/gui/TileImageProvider.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QTimer>

#include <functional>
#include <memory>

namespace kyx::test {
namespace {

using namespace kyx::ota;

// Returns a value, so it can't use ASSERT, which needs a void function. A missing fixture is
// recorded as a failure and gives empty bytes.
QByteArray FixtureBytes(const QString& Name) {
  QFile File(TestDataDir() + QStringLiteral("/multifilewizard/") + Name);
  EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Name.toStdString();
  return File.readAll();
}

// The use-units services of a project with the given files.
class TProjectServices : public IKyxUseUnitsServices {
public:
  explicit TProjectServices(QStringList AFiles) : Files(std::move(AFiles)) {}
  // Notes which set of files was asked for, then hands out the same list whatever the request was;
  // the test checks the request through Asked.
  void GetProjectFiles(TStrings* List, TUseUnitProjectFiles ProjectFiles) override {
    Asked << ProjectFiles;
    for (const QString& File : Files) List->Add(File);
  }
  // Leaves the list as it is: a project without search paths.
  void GetProjectSearchPaths(TStrings*, TUseUnitSearchPaths) override {}
  QStringList Files;
  QList<TUseUnitProjectFiles> Asked;
};

// Option pages in place of the real ones: the string wizard's and one registered before it.
class TStubOptionsPage : public TOptionsFrame {
public:
  using TOptionsFrame::TOptionsFrame;
};
// Both pages are registered by address, so they have to outlive the registration. The other page
// is registered first, so arriving at the string page can't come from simply showing the first
// one.
const TOptionsFrameClassOf<TStubOptionsPage> StubOtherPage("TStubOtherPage", "Other", "OtherOptions");
const TOptionsFrameClassOf<TStubOptionsPage> StubResStrPage("TStubResStrPage", "Resource strings", "ResourceStringWizard");

class MultiFileWizardTest : public TopModuleTrackerTestBase {
 protected:
  // The base services come up first, then error handling, editors and wizards on top of them;
  // TearDown takes the wizards and editors down in the opposite order.
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    // Errors of the actions reach the bus, as in the add-in.
    InitializeAppExceptions();
    TBaseFrame::SetImageProvider(&Images);
    // Creates the editor factory only if none exists yet, and remembers that, so TearDown removes
    // only what this fixture made.
    FMadeFactory = EditorFactory == nullptr;
    if (FMadeFactory) InitializeEditable();
    InitPreferences();
    InitModuleEditors();
    InitializePascalEditors();
    RegisterScriptedEditors();
    TEditorScripts::Clear();
    // Options saved by an earlier test or run would change what counts as a string to convert, so
    // the file is removed before the string code is initialised, and again afterwards.
    QFile::remove(TResStrOptions::SharedSettingsFileName());
    InitializeResStrUtils();
    InitializeResStrWizards();
    Answerer = std::make_unique<TScriptedAnswerer>();
  }
  void TearDown() override {
    // The frame is a child of Dock but is also held by its own pointer. It has to go first;
    // otherwise Dock would delete it and the pointer would delete it again.
    Frame.reset();
    Dock.reset();
    for (const QString& Failure : Answerer->Failures()) ADD_FAILURE() << Failure.toStdString();
    // Checked before the queue is cleared. A script left over means that a dialog the test
    // expected never opened, so a test must queue exactly as many answers as dialogs.
    EXPECT_EQ(TEditorScripts::Pending(), 0) << "scripted dialog runs left unused";
    Answerer.reset();
    // Takes away services a test installed, since the next one may expect that there is no
    // project.
    SetUseUnitsServices(nullptr);
    FinalizeResStrWizards();
    FinalizeResStrUtils();
    QFile::remove(TResStrOptions::SharedSettingsFileName());
    TEditorScripts::Clear();
    UnregisterScriptedEditors();
    FinalizePascalEditors();
    FinalizeModuleEditors();
    FreePreferences();
    if (FMadeFactory) FinalizeEditable();
    TBaseFrame::SetImageProvider(nullptr);
    FinalizeAppExceptions();
    TopModuleTrackerTestBase::TearDown();
  }

  // The frame in a parent, as in its dock window, with its images and caption set up.
  TMultiFileWizardFrame* MakeFrame() {
    // The old frame is released before Dock is replaced, because deleting the old Dock would also
    // delete the frame inside it.
    Frame.reset();
    Dock = std::make_unique<QWidget>();
    Frame.reset(TBaseFrame::Create<TMultiFileWizardFrame>(Dock.get()));
    Dock->resize(520, 240);
    Frame->resize(520, 240);
    // The caption with the file count is expected right after MakeFrame, so the settings have to
    // be initialised here.
    Frame->InitSettings();
    return Frame.get();
  }
  // The fixture unit copied into the test folder.
  QString Write(const QString& Name) { return Dir.Write(Name, FixtureBytes(Name)); }
  // Goes through AddFiles like the actions do, so names that the frame refuses silently drop out;
  // tests see the result through Rows.
  void Add(const QStringList& Names) {
    TStringList List;
    for (const QString& Name : Names) List.Add(Name);
    Frame->AddFiles(List);
  }
  // The rows as "name | strings | converted", the name relative to the test folder.
  QStringList Rows() const {
    // Besides building the texts it checks on each call that the image and the converted mark
    // agree, so comparing rows covers both.
    QStringList Lines;
    TListItems& Items = Frame->ListView()->Items();
    for (int I = 0; I < Items.Count(); ++I) {
      const TListItem* Item = Items.Item(I);
      const bool Marked = TMultiFileWizardFrame::IsConverted(Item);
      EXPECT_EQ(Item->ImageIndex(), Marked ? Frame->ConvertedImage() : -1) << Item->Caption().toStdString();
      // The counts are the first sub item, "-" before a scan. A scanned text ends in a blank,
      // hence the two blanks in "Alpha.pas | 2 / 3  |"; a mark adds " converted" after the bar.
      Lines << QStringLiteral("%1 | %2 |%3")
                   .arg(QDir(Dir.Path()).relativeFilePath(Item->Caption()), Item->SubItems().Strings(0),
                        Marked ? QStringLiteral(" converted") : QString());
    }
    return Lines;
  }
  // Replaces the selection rather than adding to it. With an empty selection the frame works on
  // all rows, so the difference matters.
  void Select(const QList<int>& Rows) {
    Frame->ListView()->ClearSelection();
    for (int Row : Rows) Frame->ListView()->Items().Item(Row)->SetSelected(true);
  }
  // A unit opened as a user would, with the tracker settled on it.
  std::shared_ptr<IOTAEditBuffer> OpenSettledFile(const QString& File) {
    // Opens the file and waits until the tracker's link has caught up with it. A conversion that
    // starts from an editor still switching could otherwise be judged against the wrong module.
    EXPECT_TRUE(Supports<IOTAActionServices>(Host.Services())->OpenFile(File));
    TModuleInfo* Info = Cache()->ReferToModuleInfo(File);
    EXPECT_TRUE(Info && Info->ForceSynchronization());
    Advance(1000);
    EXPECT_TRUE(TopModuleTracker()->ModuleLink()->IsSynchronized());
    return Utils().GetSourceEditor(File);
  }
  // Gives null while the file isn't open in the IDE, which tests use to prove that a run never
  // reached a file.
  std::shared_ptr<IOTAEditBuffer> BufferOf(const QString& File) const { return Utils().GetSourceEditor(File); }
  // Reads the open buffer. Without one it falls back to the fixture of the same name, not to the
  // file on disk, so it doesn't tell whether the file was opened; BufferOf does. A file without a
  // fixture, such as Parts.inc, has to be open.
  QString TextOf(const QString& File) const {
    const auto Buffer = BufferOf(File);
    return Buffer ? QString::fromStdString(Host.BufferBytes(Buffer)) : QString::fromUtf8(FixtureBytes(QFileInfo(File).fileName()));
  }
  // The module string dialog accepts the literals as proposed (or is cancelled).
  static void ScriptDialog(bool Accept) {
    // Queues one answer for one dialog. Answers are used up in the order they were added, so a run
    // over several units needs one call per unit whose dialog will open.
    TEditorScripts::Add(TStringIdentTypesWrapper::StringIdentTypesEditorType, [Accept](TEditable&) { return Accept; });
  }
  TModuleEditor* TopEditor() const { return TopModuleTracker()->ModuleLink()->ModuleEditor(); }
  // The messages of the bus sent since the last call.
  QStringList TakeMessages() {
    // Keeps the full log in the answerer and remembers only how far it was read: after three
    // messages were taken, the next call starts at the fourth.
    QStringList Result = Answerer->Messages().mid(FMessagesSeen);
    FMessagesSeen = Answerer->Messages().size();
    return Result;
  }

  TTileImageProvider Images;
  // Created last in SetUp, so messages of the initialisation don't count; its recorded failures
  // are reported in TearDown.
  std::unique_ptr<TScriptedAnswerer> Answerer;
  // Stands for the dock window. Tests that close the window release Frame first and then this.
  std::unique_ptr<QWidget> Dock;
  std::unique_ptr<TMultiFileWizardFrame> Frame;

 private:
  bool FMadeFactory = false;
  // How many messages earlier calls of TakeMessages have handed out.
  qsizetype FMessagesSeen = 0;
};

// Compares the whole action list with a table in order, then the images, the list's columns and
// the settings of the three file dialogs.
TEST_F(MultiFileWizardTest, TheActionsHoldTheirCaptionsHintsShortcutsAndImagesInOrder) {
  MakeFrame();
  const struct {
    const char* Name;
    const char* Caption;
    const char* Hint;
    // 0 stands for no shortcut.
    TShortCut Key;
    const char* Image;
  } Table[] = {
      {"LoadListAction", "Load File List...", "Load File List of files to be scanned...", 0, "Load List"},
      {"AddFilesAction", "Add Files...", "Add Files to be scanned...", ShortCut(VK_INSERT, {}), "Add Files"},
      {"ProjectFilesAction", "Add Project Files", "Add IDE Project Files", 0, "Insert Project Files"},
      {"actSep1", "-", "", 0, ""},
      {"FilterAction", "Scan and Filter...", "Scan and Filter selected files...", 0, "Filter"},
      {"ConvertAction", "Convert...", "Run string Conversion Wizard for selected files...", 0, "Convert String"},
      {"OpenAction", "Open...", "Open selected file in IDE...", ShortCut(VK_RETURN, {}), "Open In Ide"},
      {"actSep2", "-", "", 0, ""},
      {"DeleteAction", "Remove Selected Files", "Remove Selected Files from list", ShortCut(VK_DELETE, {}), "Delete"},
      {"ClearAction", "Clear List", "Clear all Files from List", ShortCut(VK_DELETE, {ssCtrl}), "Clear (Delete All)"},
      {"RemoveConvertedAction", "Remove Converted", "Remove Converted files from list", 0, "Remove Converted"},
      {"SelectAllAction", "Select All", "Select All", ShortCut('A', {ssCtrl}), "Select All"},
      {"SaveAction", "Save File List...", "Save File List...", 0, "Save List To File"},
      {"SortAction", "Sort Files", "Sort Files", 0, "Sort"},
      {"actSep3", "-", "", 0, ""},
      {"ReportStyleAction", "Show String Details", "Show String Details", 0, "Details View"},
      {"OptionsAction", "Options...", "Filter and Conversion Options...", 0, "Options"},
      {"actSep4", "-", "", 0, ""},
  };
  TActionList* List = Frame->ActionList();
  EXPECT_EQ(List->objectName(), QStringLiteral("ActionList1"));
  // The loop indexes the table by the action's position, so a different count has to stop the
  // test.
  ASSERT_EQ(List->ActionCount(), int(std::size(Table)));
  for (int I = 0; I < List->ActionCount(); ++I) {
    const auto& Row = Table[I];
    SCOPED_TRACE(Row.Name);
    const TCustomAction* Action = List->Actions(I);
    EXPECT_EQ(Action, Frame->Actions()[size_t(I)]);
    EXPECT_EQ(Action->objectName(), QString::fromLatin1(Row.Name));
    EXPECT_EQ(Action->Caption(), QString::fromLatin1(Row.Caption));
    EXPECT_EQ(Action->Hint(), QString::fromLatin1(Row.Hint));
    EXPECT_EQ(Action->ShortCut(), Row.Key);
    EXPECT_EQ(Action->isSeparator(), QLatin1String(Row.Caption) == QLatin1String("-"));
    EXPECT_EQ(Action->ImageName(), QString::fromLatin1(Row.Image));
    // An action's image index is the position at which its image was loaded, not its place in the
    // list: "Filter" is the fifth action, at 4, but was loaded sixth and has index 5. Separators
    // have no image name and are skipped.
    if (*Row.Image) {
      EXPECT_EQ(Images.Loaded.indexOf(QString::fromLatin1(Row.Image)), Action->ImageIndex());
    }
  }
  // The images come in their own order; the converted mark is the image of Remove Converted.
  EXPECT_EQ(Images.Loaded, (QStringList{"Load List", "Add Files", "Open In Ide", "Delete", "Clear (Delete All)", "Filter",
                                        "Convert String", "Insert Project Files", "Select All", "Options",
                                        "Save List To File", "Sort", "Remove Converted", "Details View"}));
  // A converted row is marked with the picture of Remove Converted, index 12 in the load order
  // above.
  EXPECT_EQ(Frame->ConvertedImage(), Frame->RemoveConvertedAction->ImageIndex());
  EXPECT_GE(Frame->ConvertedImage(), 0);
  // The list view shares the images of the actions, which is what makes that index valid for the
  // rows.
  EXPECT_EQ(Frame->ListView()->SmallImages(), List->Images());

  // The list and the dialogs.
  TListViewEx* View = Frame->ListView();
  EXPECT_EQ(View->ViewStyle(), vsReport);
  EXPECT_TRUE(View->ReadOnly());
  EXPECT_TRUE(View->MultiSelect());
  EXPECT_TRUE(View->RowSelect());
  ASSERT_EQ(View->Columns().Count(), 2);
  EXPECT_EQ(View->Columns()[0]->Caption(), QStringLiteral("File Name"));
  EXPECT_EQ(View->Columns()[0]->Width(), 250);
  EXPECT_EQ(View->Columns()[1]->Caption(), QStringLiteral("Unique / Total strings"));
  EXPECT_EQ(View->Columns()[1]->Width(), 125);
  EXPECT_EQ(Frame->ListOpenDialog()->windowTitle(), QStringLiteral("Open File List"));
  EXPECT_EQ(Frame->ListOpenDialog()->nameFilters(), (QStringList{"Text Files (*.txt)", "All Files (*)"}));
  EXPECT_EQ(Frame->ListOpenDialog()->defaultSuffix(), QStringLiteral("txt"));
  EXPECT_EQ(Frame->ListOpenDialog()->fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(Frame->SrcOpenDialog()->windowTitle(), QStringLiteral("Add Source Files"));
  EXPECT_EQ(Frame->SrcOpenDialog()->nameFilters(), (QStringList{"Source Files (*.pas)", "All Files (*)"}));
  EXPECT_EQ(Frame->SrcOpenDialog()->defaultSuffix(), QStringLiteral("pas"));
  EXPECT_EQ(Frame->SrcOpenDialog()->fileMode(), QFileDialog::ExistingFiles);
  EXPECT_EQ(Frame->SaveDialog()->windowTitle(), QStringLiteral("Save File List"));
  EXPECT_EQ(Frame->SaveDialog()->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_FALSE(Frame->SaveDialog()->testOption(QFileDialog::DontConfirmOverwrite));
}

// The caption has to follow each change of the list. There is no singular form: one file reads "1
// files".
TEST_F(MultiFileWizardTest, TheCaptionCountsTheFiles) {
  MakeFrame();
  EXPECT_EQ(Frame->OrgCaption(), QStringLiteral("Multi File Wizard"));
  EXPECT_EQ(Frame->windowTitle(), QStringLiteral("Multi File Wizard - 0 files"));
  Add({Write(QStringLiteral("Alpha.pas")), Write(QStringLiteral("Beta.pas"))});
  EXPECT_EQ(Frame->windowTitle(), QStringLiteral("Multi File Wizard - 2 files"));
  Select({0});
  Frame->DeleteAction->Execute();
  EXPECT_EQ(Frame->windowTitle(), QStringLiteral("Multi File Wizard - 1 files"));
  Frame->ClearAction->Execute();
  EXPECT_EQ(Frame->windowTitle(), QStringLiteral("Multi File Wizard - 0 files"));
}

// Names that can't be added are dropped without a message: duplicates in any case, files that
// don't exist, blank names and files of other types.
TEST_F(MultiFileWizardTest, AddingFilesKeepsOnlyNewExistingPascalSources) {
  const QString Alpha = Write(QStringLiteral("Alpha.pas"));
  const QString Beta = Write(QStringLiteral("Beta.pas"));
  const QString Include = Dir.Write(QStringLiteral("Defines.inc"), "{$define DEBUG}\r\n");
  // The extension is compared without regard to case, so ".PAS" is accepted and the name keeps its
  // spelling.
  const QString Upper = Dir.Write(QStringLiteral("UPPER.PAS"), FixtureBytes(QStringLiteral("Plain.pas")));
  const QString Project = Dir.Write(QStringLiteral("Project1.dpr"), "program Project1;\r\nbegin\r\nend.\r\n");
  const QString Text = Dir.Write(QStringLiteral("Notes.txt"), "notes\r\n");
  const struct {
    const char* Title;
    // Files already in the list before the names under test are added.
    QStringList Listed;
    QStringList Added;
    QStringList Rows;
  } Cases[] = {
      {"the same file twice", {}, {Alpha, Alpha}, {"Alpha.pas | - |"}},
      {"a project file", {}, {Project}, {}},
      {"a text file", {}, {Text}, {}},
      {"a name differing in case from a listed one", {Alpha}, {Alpha.toUpper(), Beta}, {"Alpha.pas | - |", "Beta.pas | - |"}},
      {"a name differing in case from an earlier one", {}, {Beta, Beta.toLower()}, {"Beta.pas | - |"}},
      {"an already listed file", {Alpha}, {Alpha}, {"Alpha.pas | - |"}},
      {"an empty name", {}, {QString(), QStringLiteral("  ")}, {}},
      {"a file missing on disk", {}, {Dir.File(QStringLiteral("Missing.pas"))}, {}},
      {"an include file and an upper-case extension", {}, {Include, Upper}, {"Defines.inc | - |", "UPPER.PAS | - |"}},
  };
  // Each case gets a new frame, so rows can't carry over from one to the next.
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Title);
    MakeFrame();
    // A separate call, so a duplicate of a listed file is told apart from a duplicate within one
    // call.
    Add(Case.Listed);
    Add(Case.Added);
    EXPECT_EQ(Rows(), Case.Rows);
  }
  // Checked once for all cases, as nothing takes the messages in between.
  EXPECT_TRUE(Answerer->Messages().isEmpty()) << Answerer->Messages().join(u'\n').toStdString();
}

// The three ways a list file may be encoded: UTF-8 with a mark, UTF-8 without one, and a
// single-byte code page.
TEST_F(MultiFileWizardTest, AListFileIsReadWithAndWithoutAByteOrderMark) {
  const QString Alpha = Write(QStringLiteral("Alpha.pas"));
  const QString Beta = Write(QStringLiteral("Beta.pas"));
  const QString Umlaut = Dir.Write(QStringLiteral("Büro/Gamma.pas"), FixtureBytes(QStringLiteral("Gamma.pas")));
  // Mixes the things a list may contain: both kinds of line break, an empty line, a file that
  // doesn't exist and a folder with an umlaut. Only the three existing files may become rows.
  const QByteArray Names = (Alpha + QStringLiteral("\r\n") + Dir.File(QStringLiteral("Gone.pas")) + QStringLiteral("\r\n\r\n") + Beta +
                            QStringLiteral("\n") + Umlaut + QStringLiteral("\r\n"))
                               .toUtf8();
  const struct {
    const char* Title;
    QByteArray Bytes;
  } Cases[] = {{"with a mark", QByteArray("\xEF\xBB\xBF") + Names}, {"without a mark", Names}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Title);
    MakeFrame();
    Frame->LoadFileList(Dir.Write(QStringLiteral("list.txt"), Case.Bytes));
    EXPECT_EQ(Rows(), (QStringList{"Alpha.pas | - |", "Beta.pas | - |", "Büro/Gamma.pas | - |"}));
  }
  // Names in the code page of a list without a mark that is not UTF-8.
  MakeFrame();
  const QString Ansi = Dir.Write(QStringLiteral("Caf\xE9.pas"), FixtureBytes(QStringLiteral("Plain.pas")));
  // The byte E9 opens a longer sequence in UTF-8, and the "." after it can't continue one. The
  // list is therefore not valid UTF-8 and has to be read in the code page, where the byte is the
  // accented letter.
  QByteArray AnsiList = Dir.File(QStringLiteral("Caf")).toLatin1() + "\xE9.pas\r\n";
  Frame->LoadFileList(Dir.Write(QStringLiteral("ansi.txt"), AnsiList));
  EXPECT_EQ(Rows(), QStringList{QStringLiteral("Caf\xE9.pas | - |")});
  EXPECT_TRUE(Answerer->Messages().isEmpty()) << Answerer->Messages().join(u'\n').toStdString();
}

// A round trip: the saved bytes are checked first, then loaded into a new frame, which has to list
// the same files in the same order.
TEST_F(MultiFileWizardTest, SavingWritesEveryRowAsUtf8AndLoadsBack) {
  MakeFrame();
  const QStringList Files{Write(QStringLiteral("Alpha.pas")), Write(QStringLiteral("Beta.pas")),
                          Dir.Write(QStringLiteral("Büro/Gamma.pas"), FixtureBytes(QStringLiteral("Gamma.pas")))};
  Add(Files);
  // One selected row, to show that saving writes the whole list and not the selection.
  Select({1});
  const QString ListFile = Dir.File(QStringLiteral("saved.txt"));
  Frame->SaveFileList(ListFile);
  QFile Saved(ListFile);
  ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
  const QByteArray Bytes = Saved.readAll();
  ASSERT_TRUE(Bytes.startsWith("\xEF\xBB\xBF"));
  // mid(3) skips the three bytes of the mark. Empty pieces are dropped because the break after the
  // last name leaves one.
  EXPECT_EQ(QString::fromUtf8(Bytes.mid(3)).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts), Files);
  MakeFrame();
  Frame->LoadFileList(ListFile);
  // Nothing is selected in the new frame, so asking for the selected files gives all of them, the
  // same as asking for all.
  EXPECT_EQ(Frame->GetSelectedFiles(true)->GetText(), Frame->GetSelectedFiles(false)->GetText());
  QStringList Loaded;
  const auto All = Frame->GetSelectedFiles(true);
  for (int I = 0; I < All->GetCount(); ++I) Loaded << All->GetStrings(I);
  EXPECT_EQ(Loaded, Files);
}

// The three file dialogs as a user works them.
TEST_F(MultiFileWizardTest, TheFileDialogsAddLoadAndSaveTheList) {
  const QString Alpha = Write(QStringLiteral("Alpha.pas"));
  const QString Gamma = Write(QStringLiteral("Gamma.pas"));
  const QString Beta = Write(QStringLiteral("Beta.pas"));
  MakeFrame();
  // Returns a driver that runs after Choose has returned, so folder and names are captured by
  // value; references to the parameters would be dangling by then.
  const auto Choose = [](const QString& Folder, const QString& Names) {
    return [Folder, Names](QWidget* Dialog) {
      auto* Files = qobject_cast<QFileDialog*>(Dialog);
      ASSERT_NE(Files, nullptr);
      Files->setDirectory(Folder);
      // The names typed into the dialog's name box.
      auto* Name = Files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(Name, nullptr);
      Name->setText(Names);
      // accept is a protected slot of QFileDialog, so it is called by its name through the meta
      // object.
      QMetaObject::invokeMethod(Files, "accept");
    };
  };
  // Several names in quotes separated by a blank are how the dialog's name box takes more than one
  // file.
  EXPECT_TRUE(RunModal([&] { Frame->AddFilesAction->Execute(); },
                       Choose(Dir.Path(), QStringLiteral("\"Alpha.pas\" \"Gamma.pas\""))));
  EXPECT_EQ(Rows(), (QStringList{"Alpha.pas | - |", "Gamma.pas | - |"}));
  EXPECT_TRUE(RunModal([&] { Frame->SaveAction->Execute(); }, Choose(Dir.Path(), QStringLiteral("list.txt"))));
  ASSERT_TRUE(QFileInfo::exists(Dir.File(QStringLiteral("list.txt"))));
  // Loading adds what is not listed yet.
  Frame->ClearFiles();
  Add({Beta});
  EXPECT_TRUE(RunModal([&] { Frame->LoadListAction->Execute(); }, Choose(Dir.Path(), QStringLiteral("list.txt"))));
  // Loading appends: Beta, listed before, stays first, and the names from the file follow in their
  // order.
  EXPECT_EQ(Rows(), (QStringList{"Beta.pas | - |", "Alpha.pas | - |", "Gamma.pas | - |"}));
  // A cancelled dialog changes nothing.
  EXPECT_TRUE(RunModal([&] { Frame->AddFilesAction->Execute(); }, [](QWidget* Dialog) { qobject_cast<QDialog*>(Dialog)->reject(); }));
  EXPECT_EQ(Frame->ListView()->Items().Count(), 3);
}

TEST_F(MultiFileWizardTest, OptionsOpensTheStringWizardsPage) {
  // Registered for this test alone and removed again at the end, so other tests don't see the stub
  // pages.
  EnvOptionsRegistry().RegisterFrame(&StubOtherPage);
  EnvOptionsRegistry().RegisterFrame(&StubResStrPage);
  MakeFrame();
  QString Shown;
  EXPECT_TRUE(RunModal([&] { Frame->OptionsAction->Execute(); },
                       [&](QWidget* Dialog) {
                         auto* Options = qobject_cast<TOptionsShellForm*>(Dialog);
                         ASSERT_NE(Options, nullptr);
                         // Read while the dialog is still open, since the form can't be asked
                         // after it has closed.
                         Shown = Options->OptionIDs(Options->PageIndex());
                         Options->CancelBtn()->click();
                       }));
  EnvOptionsRegistry().UnregisterFrame(&StubResStrPage);
  EnvOptionsRegistry().UnregisterFrame(&StubOtherPage);
  EXPECT_EQ(Shown, QStringLiteral("ResourceStringWizard"));
}

// Without a selection GetSelectedFiles(false) stands for the whole list; with one it gives just
// those rows, and true ignores the selection.
TEST_F(MultiFileWizardTest, SelectedFilesAndFindingAFileIgnoreCase) {
  MakeFrame();
  const QStringList Files{Write(QStringLiteral("Alpha.pas")), Write(QStringLiteral("Beta.pas")), Write(QStringLiteral("Gamma.pas"))};
  Add(Files);
  const auto Names = [](const std::shared_ptr<IStringList>& List) {
    QStringList Result;
    for (int I = 0; I < List->GetCount(); ++I) Result << QFileInfo(List->GetStrings(I)).fileName();
    return Result;
  };
  EXPECT_EQ(Names(Frame->GetSelectedFiles(false)), (QStringList{"Alpha.pas", "Beta.pas", "Gamma.pas"}));
  // Selected in the order 2, 0, but the files come back in row order: Alpha, then Gamma.
  Select({2, 0});
  EXPECT_EQ(Names(Frame->GetSelectedFiles(false)), (QStringList{"Alpha.pas", "Gamma.pas"}));
  EXPECT_EQ(Names(Frame->GetSelectedFiles(true)), (QStringList{"Alpha.pas", "Beta.pas", "Gamma.pas"}));
  int Index = -1;
  EXPECT_TRUE(Frame->FindFileName(Files[1].toUpper(), Index));
  EXPECT_EQ(Index, 1);
  EXPECT_FALSE(Frame->FindFileName(Dir.File(QStringLiteral("Delta.pas")), Index));
  // A miss resets the index to -1 instead of leaving the 1 of the search before.
  EXPECT_EQ(Index, -1);
}

// First without a project, where both ways of asking must refuse, then with one, where inserting
// and loading differ in what happens to the rows already there.
TEST_F(MultiFileWizardTest, ProjectFilesNeedTheIDEAndReplaceTheListOnLoad) {
  MakeFrame();
  const QString Alpha = Write(QStringLiteral("Alpha.pas"));
  const QString Beta = Write(QStringLiteral("Beta.pas"));
  const QString Project = Dir.Write(QStringLiteral("Project1.dpr"), "program Project1;\r\nbegin\r\nend.\r\n");
  // Called directly, the refusal is an exception that reaches the caller. Through the action it is
  // caught and sent to the bus as a message, which is checked next.
  try {
    Frame->InsertProjectFiles();
    ADD_FAILURE() << "no refusal";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Only available in IDE"));
  }
  // Through the action the refusal is shown.
  Frame->ProjectFilesAction->Execute();
  EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Error: Only available in IDE")});

  // The project file is among the names but never becomes a row, as it is not a type that AddFiles
  // takes.
  auto Services = std::make_shared<TProjectServices>(QStringList{Beta, Project, Alpha});
  SetUseUnitsServices(Services);
  Add({Write(QStringLiteral("Gamma.pas"))});
  Frame->InsertProjectFiles();
  // Inserting appends in the project's order and keeps Gamma; LoadProjectFiles below drops it.
  EXPECT_EQ(Rows(), (QStringList{"Gamma.pas | - |", "Beta.pas | - |", "Alpha.pas | - |"}));
  Frame->LoadProjectFiles();
  EXPECT_EQ(Rows(), (QStringList{"Beta.pas | - |", "Alpha.pas | - |"}));
  // One request for each of the two calls, both for the active project.
  EXPECT_EQ(Services->Asked, (QList<TUseUnitProjectFiles>{uupfActiveProject, uupfActiveProject}));
  EXPECT_EQ(Frame->windowTitle(), QStringLiteral("Multi File Wizard - 2 files"));
}

// Nothing is selected, so all three files are scanned. Alpha holds three literals, two of them
// different, which gives "2 / 3"; Plain holds none and is removed.
TEST_F(MultiFileWizardTest, ScanAndFilterCountsTheLiteralsAndDropsFilesWithout) {
  MakeFrame();
  Add({Write(QStringLiteral("Alpha.pas")), Write(QStringLiteral("Plain.pas")), Write(QStringLiteral("Gamma.pas"))});
  Frame->FilterAction->Execute();
  EXPECT_EQ(Rows(), (QStringList{"Alpha.pas | 2 / 3  |", "Gamma.pas | 2 / 2  |"}));
  EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Info: Removed 1 files")});
  EXPECT_EQ(Frame->windowTitle(), QStringLiteral("Multi File Wizard - 2 files"));
}

TEST_F(MultiFileWizardTest, ScanningWorksOnTheSelectedFilesOnly) {
  MakeFrame();
  Add({Write(QStringLiteral("Alpha.pas")), Write(QStringLiteral("Plain.pas")), Write(QStringLiteral("Gamma.pas"))});
  Select({2});
  Frame->ScanAndFilter();
  // Plain has no literals either, but it wasn't selected, so it is not scanned and not removed.
  EXPECT_EQ(Rows(), (QStringList{"Alpha.pas | - |", "Plain.pas | - |", "Gamma.pas | 2 / 2  |"}));
  EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Info: Removed 0 files")});
}

// An error in one file must not end the scan, and a file that couldn't be scanned must not be
// mistaken for one without strings.
TEST_F(MultiFileWizardTest, AFileThatFailsToScanIsReportedAndTheNextIsScanned) {
  MakeFrame();
  // A literal not closed before its line ends.
  const QString Broken = Dir.Write(QStringLiteral("Broken.pas"),
                                   "unit Broken;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\ninitialization\r\n"
                                   "  WriteLn('Broken text);\r\nend.\r\n");
  const QString Gone = Write(QStringLiteral("Beta.pas"));
  Add({Broken, Gone, Write(QStringLiteral("Alpha.pas"))});
  // Deleted after it was listed, because AddFiles would have refused a file that isn't there.
  ASSERT_TRUE(QFile::remove(Gone));
  Frame->ScanAndFilter();
  // Both failed files stay in the list with "-" as their count, and the file after them is still
  // scanned.
  EXPECT_EQ(Rows(), (QStringList{"Broken.pas | - |", "Beta.pas | - |", "Alpha.pas | 2 / 3  |"}));
  const QStringList Messages = TakeMessages();
  // An ASSERT, since the three messages are read by index: two errors in row order, then the
  // summary.
  ASSERT_EQ(Messages.size(), 3);
  EXPECT_EQ(Messages[0], QStringLiteral("Error: Error scanning \"%1\"\r\nInvalid string constant").arg(Broken));
  // A file deleted since it was listed cannot be read.
  EXPECT_TRUE(Messages[1].startsWith(QStringLiteral("Error: Error scanning \"%1\"\r\n").arg(Gone))) << Messages[1].toStdString();
  EXPECT_EQ(Messages[2], QStringLiteral("Info: Removed 0 files"));
}

// The file on disk would give "2 / 3". One more literal in the buffer makes it "3 / 4", so the
// counts show which text was read.
TEST_F(MultiFileWizardTest, TheTextOfAnOpenModifiedBufferIsScanned) {
  MakeFrame();
  const QString Alpha = Write(QStringLiteral("Alpha.pas"));
  const auto Buffer = OpenSettledFile(Alpha);
  ASSERT_TRUE(Buffer);
  // A new literal typed on the line of the last one.
  Buffer->TopView()->SetCursorPos({3, 13});
  Host.TypeText(Buffer, "WriteLn('Typed text'); ");
  // Makes sure that the typing arrived in the buffer; otherwise a wrong count below would have two
  // possible causes.
  ASSERT_TRUE(QString::fromStdString(Host.BufferBytes(Buffer)).contains(QStringLiteral("'Typed text'")));
  Add({Alpha});
  Frame->ScanAndFilter();
  EXPECT_EQ(Rows(), QStringList{QStringLiteral("Alpha.pas | 3 / 4  |")});
}

// Three listed units, the second deleted after listing, while another unit is active: the first
// and the third are converted in one undo step each and marked; the second is reported and
// stays unmarked; the unit active before is untouched.
TEST_F(MultiFileWizardTest, ConversionRewritesEachOpenedUnitAndReportsOneThatCannotBeOpened) {
  const QString Active = Write(QStringLiteral("Active.pas"));
  const QString Alpha = Write(QStringLiteral("Alpha.pas"));
  const QString Beta = Write(QStringLiteral("Beta.pas"));
  const QString Gamma = Write(QStringLiteral("Gamma.pas"));
  // Opened first, so it is the unit in the editor when the run starts and the one that would be
  // hit if a file failed to open unnoticed.
  const auto ActiveBuffer = OpenSettledFile(Active);
  MakeFrame();
  Add({Alpha, Beta, Gamma});
  ASSERT_TRUE(QFile::remove(Beta));
  Frame->SetEditor(TopEditor());
  // Two answers for three files: Beta can't be opened, so its dialog never comes up.
  ScriptDialog(true);
  ScriptDialog(true);
  // Taken just before the run, so the comparison below counts the steps of this conversion only.
  const int Steps = Host.Counter(QStringLiteral("undo steps"));
  Frame->ConvertAction->Execute();
  EXPECT_EQ(Rows(), (QStringList{"Alpha.pas | - | converted", "Beta.pas | - |", "Gamma.pas | - | converted"}));
  // The messages come in list order, which shows that the run went on to Gamma after the error for
  // Beta.
  EXPECT_EQ(TakeMessages(),
            (QStringList{QStringLiteral("Info: 3 strings were converted\r\n0 lines were marked (custom or not localized)"),
                         QStringLiteral("Error: \"%1\" could not be opened in the editor; it was not converted").arg(Beta),
                         QStringLiteral("Info: 2 strings were converted\r\n0 lines were marked (custom or not localized)")}));
  EXPECT_EQ(TextOf(Alpha), QString::fromUtf8(FixtureBytes(QStringLiteral("Alpha.converted.pas"))));
  EXPECT_EQ(TextOf(Gamma), QString::fromUtf8(FixtureBytes(QStringLiteral("Gamma.converted.pas"))));
  EXPECT_EQ(QString::fromStdString(Host.BufferBytes(ActiveBuffer)), QString::fromUtf8(FixtureBytes(QStringLiteral("Active.pas"))));
  // One step for each converted unit, and none for Beta or the active unit.
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 2);
  EXPECT_FALSE(BufferOf(Beta));
  // One undo takes each conversion back as a whole.
  for (const QString& File : {Alpha, Gamma}) {
    SCOPED_TRACE(QFileInfo(File).fileName().toStdString());
    const auto Buffer = BufferOf(File);
    ASSERT_TRUE(Buffer);
    EXPECT_TRUE(Buffer->Undo());
    EXPECT_EQ(QString::fromStdString(Host.BufferBytes(Buffer)), QString::fromUtf8(FixtureBytes(QFileInfo(File).fileName())));
    // A second undo finds nothing, so the conversion was a single step and not a series of edits.
    EXPECT_FALSE(Buffer->Undo());
  }
}

// The first listed file is gone: the unit active when the run starts is not converted in its place.
TEST_F(MultiFileWizardTest, AFirstFileThatCannotBeOpenedLeavesTheActiveUnitUntouched) {
  // Here the missing file comes first, so at the moment it fails the editor still shows the active
  // unit.
  const QString Active = Write(QStringLiteral("Active.pas"));
  const QString Beta = Write(QStringLiteral("Beta.pas"));
  const QString Alpha = Write(QStringLiteral("Alpha.pas"));
  const auto ActiveBuffer = OpenSettledFile(Active);
  MakeFrame();
  Add({Beta, Alpha});
  ASSERT_TRUE(QFile::remove(Beta));
  Frame->SetEditor(TopEditor());
  // One answer, for Alpha. If the active unit were converted in place of Beta, it would use this
  // answer up and the rows and texts would differ.
  ScriptDialog(true);
  const int Steps = Host.Counter(QStringLiteral("undo steps"));
  Frame->ConvertFiles();
  EXPECT_EQ(Rows(), (QStringList{"Beta.pas | - |", "Alpha.pas | - | converted"}));
  EXPECT_EQ(QString::fromStdString(Host.BufferBytes(ActiveBuffer)), QString::fromUtf8(FixtureBytes(QStringLiteral("Active.pas"))));
  EXPECT_EQ(TextOf(Alpha), QString::fromUtf8(FixtureBytes(QStringLiteral("Alpha.converted.pas"))));
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 1);
  // The first message names Beta; what follows belongs to the conversion of Alpha and is not
  // checked here.
  EXPECT_EQ(TakeMessages().first(), QStringLiteral("Error: \"%1\" could not be opened in the editor; it was not converted").arg(Beta));
}

// The frame must check that its editor really shows the file it has just opened; opening without
// an error is not enough.
TEST_F(MultiFileWizardTest, AnEditorThatDoesNotFollowTheOpenedFileConvertsNothing) {
  const QString Active = Write(QStringLiteral("Active.pas"));
  const QString Alpha = Write(QStringLiteral("Alpha.pas"));
  const auto ActiveBuffer = OpenSettledFile(Active);
  // A link of its own stays on the active unit when another file opens.
  TDelphiModuleLink Other;
  Other.SwitchToModule(Active);
  ASSERT_EQ(Other.GetModule()->FileName(), Active);
  MakeFrame();
  Add({Alpha});
  // This editor belongs to the separate link, which keeps showing the active unit while Alpha
  // opens. No dialog is scripted, because the wizard must not get as far as asking.
  Frame->SetEditor(Other.ModuleEditor());
  Frame->ConvertFiles();
  EXPECT_EQ(Rows(), QStringList{QStringLiteral("Alpha.pas | - |")});
  EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Error: \"%1\" could not be opened in the editor; it was not converted").arg(Alpha)});
  EXPECT_EQ(QString::fromStdString(Host.BufferBytes(ActiveBuffer)), QString::fromUtf8(FixtureBytes(QStringLiteral("Active.pas"))));
  EXPECT_EQ(TextOf(Alpha), QString::fromUtf8(FixtureBytes(QStringLiteral("Alpha.pas"))));
  Other.Destroying();
}

// Each precondition fails on its own: an editor without files, then a file without an editor.
TEST_F(MultiFileWizardTest, ConversionRefusesAnEmptyListAndAMissingEditor) {
  MakeFrame();
  const struct {
    const char* Title;
    bool WithFile;
    bool WithEditor;
    const char* Message;
  } Cases[] = {{"an empty list", false, true, "No modules selected"},
               {"no editor", true, false, "No Editor context available"}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Title);
    // The frame is shared by both cases, so each starts from an empty list.
    Frame->ClearFiles();
    if (Case.WithFile) Add({Write(QStringLiteral("Alpha.pas"))});
    Frame->SetEditor(Case.WithEditor ? TopEditor() : nullptr);
    // The direct call has to throw; the same refusal through the action then has to appear as
    // exactly one message.
    try {
      Frame->ConvertFiles();
      ADD_FAILURE() << "no refusal";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), QString::fromLatin1(Case.Message));
    }
    // Through the action (and the double click) the refusal is shown once.
    Frame->ConvertAction->Execute();
    EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Error: ") + QString::fromLatin1(Case.Message)});
    // "Open..." needs the editor too.
    if (Case.WithFile) {
      Frame->OpenAction->Execute();
      EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Error: ") + QString::fromLatin1(Case.Message)});
    }
  }
}

// Cancelling stops the run for the remaining files, but it takes nothing back from units already
// done.
TEST_F(MultiFileWizardTest, ACancelledWizardEndsTheRunAndKeepsTheEarlierMarks) {
  const QString Alpha = Write(QStringLiteral("Alpha.pas"));
  const QString Gamma = Write(QStringLiteral("Gamma.pas"));
  const QString Beta = Write(QStringLiteral("Beta.pas"));
  MakeFrame();
  Add({Alpha, Gamma, Beta});
  Frame->SetEditor(TopEditor());
  // The answers follow the list: Alpha is accepted, Gamma is cancelled, and Beta needs none as the
  // run ends before it.
  ScriptDialog(true);
  ScriptDialog(false);
  Frame->ConvertAction->Execute();
  EXPECT_EQ(Rows(), (QStringList{"Alpha.pas | - | converted", "Gamma.pas | - |", "Beta.pas | - |"}));
  EXPECT_EQ(TextOf(Alpha), QString::fromUtf8(FixtureBytes(QStringLiteral("Alpha.converted.pas"))));
  EXPECT_EQ(TextOf(Gamma), QString::fromUtf8(FixtureBytes(QStringLiteral("Gamma.pas"))));
  // Beta was never opened.
  EXPECT_FALSE(BufferOf(Beta));
  EXPECT_EQ(TakeMessages(),
            QStringList{QStringLiteral("Info: 3 strings were converted\r\n0 lines were marked (custom or not localized)")});
  // Remove Converted takes the marked row only.
  Frame->RemoveConvertedAction->Execute();
  EXPECT_EQ(Rows(), (QStringList{"Gamma.pas | - |", "Beta.pas | - |"}));
  EXPECT_EQ(Frame->windowTitle(), QStringLiteral("Multi File Wizard - 2 files"));
}

// The frame is destroyed from an event handler in the middle of its own conversion. The run has to
// notice that and stop without converting the file being opened.
TEST_F(MultiFileWizardTest, AWindowClosedWhileAFileOpensEndsTheRun) {
  const QString Alpha = Write(QStringLiteral("Alpha.pas"));
  const QString Gamma = Write(QStringLiteral("Gamma.pas"));
  MakeFrame();
  Add({Alpha, Gamma});
  Frame->SetEditor(TopEditor());
  // A handler that runs while the first file opens closes the window.
  QTimer::singleShot(0, Dock.get(), [this] {
    // Frame before Dock, as in TearDown, so the frame isn't deleted twice.
    Frame.reset();
    Dock.reset();
  });
  // The action belongs to the frame and dies with it during Execute, so neither may be used after
  // the call.
  TAction* Convert = Frame->ConvertAction;
  Convert->Execute();
  EXPECT_FALSE(Frame);
  EXPECT_TRUE(TakeMessages().isEmpty());
  EXPECT_EQ(TextOf(Alpha), QString::fromUtf8(FixtureBytes(QStringLiteral("Alpha.pas"))));
  EXPECT_FALSE(BufferOf(Gamma));
}

// The window goes away one step later than in the test above, while the wizard asks about the
// first unit. The accepted unit is still converted, but the next one is never opened.
TEST_F(MultiFileWizardTest, AWindowClosedDuringTheWizardsDialogEndsTheRun) {
  const QString Alpha = Write(QStringLiteral("Alpha.pas"));
  const QString Gamma = Write(QStringLiteral("Gamma.pas"));
  MakeFrame();
  Add({Alpha, Gamma});
  Frame->SetEditor(TopEditor());
  // Takes the place of ScriptDialog, as this answer also closes the window before it accepts.
  TEditorScripts::Add(TStringIdentTypesWrapper::StringIdentTypesEditorType, [this](TEditable&) {
    Frame.reset();
    Dock.reset();
    return true;
  });
  Frame->ConvertAction->Execute();
  EXPECT_FALSE(Frame);
  EXPECT_EQ(TextOf(Alpha), QString::fromUtf8(FixtureBytes(QStringLiteral("Alpha.converted.pas"))));
  EXPECT_FALSE(BufferOf(Gamma));
}

// Both actions work on the selected rows: opening loads Gamma alone, and the double click converts
// Alpha alone.
TEST_F(MultiFileWizardTest, ADoubleClickConvertsAndOpenOpensTheSelectedFiles) {
  const QString Alpha = Write(QStringLiteral("Alpha.pas"));
  const QString Gamma = Write(QStringLiteral("Gamma.pas"));
  MakeFrame();
  Add({Alpha, Gamma});
  Frame->SetEditor(TopEditor());
  Select({1});
  Frame->OpenAction->Execute();
  EXPECT_TRUE(BufferOf(Gamma));
  EXPECT_FALSE(BufferOf(Alpha));
  EXPECT_EQ(TopEditor()->GetModule()->FileName(), Gamma);
  Select({0});
  ScriptDialog(true);
  // Calls the list's double click handler directly; processing the events afterwards lets queued
  // work finish before the rows are read.
  Frame->ListView()->OnDblClicked(Frame->ListView());
  QApplication::processEvents();
  EXPECT_EQ(Rows(), (QStringList{"Alpha.pas | - | converted", "Gamma.pas | - |"}));
  TakeMessages();
}

TEST_F(MultiFileWizardTest, RemovingSortingAndSelecting) {
  MakeFrame();
  Add({Write(QStringLiteral("Gamma.pas")), Dir.Write(QStringLiteral("alpha2.pas"), FixtureBytes(QStringLiteral("Alpha.pas"))),
       Write(QStringLiteral("Beta.pas")), Write(QStringLiteral("Alpha.pas"))});
  Frame->SortAction->Execute();
  // Sorted without regard to case: "alpha2.pas" comes right after "Alpha.pas", where a plain
  // comparison would put it last.
  EXPECT_EQ(Rows(), (QStringList{"Alpha.pas | - |", "alpha2.pas | - |", "Beta.pas | - |", "Gamma.pas | - |"}));
  Frame->SelectAllAction->Execute();
  EXPECT_EQ(Frame->ListView()->SelCount(), 4);
  // Rows of the sorted list: 1 is alpha2.pas and 3 is Gamma.pas.
  Select({1, 3});
  Frame->DeleteAction->Execute();
  EXPECT_EQ(Rows(), (QStringList{"Alpha.pas | - |", "Beta.pas | - |"}));
  // Nothing converted: Remove Converted keeps every row.
  Frame->RemoveConvertedAction->Execute();
  EXPECT_EQ(Rows(), (QStringList{"Alpha.pas | - |", "Beta.pas | - |"}));
  Frame->ClearAction->Execute();
  EXPECT_TRUE(Rows().isEmpty());
}

// The action's checked state follows the view: on for the report, off for the list.
TEST_F(MultiFileWizardTest, TheViewStyleTogglesAndItsButtonIsHiddenOnTheToolBar) {
  MakeFrame();
  EXPECT_TRUE(Frame->ReportStyleAction->Checked());
  Frame->ReportStyleAction->Execute();
  EXPECT_EQ(Frame->ListView()->ViewStyle(), vsList);
  EXPECT_FALSE(Frame->ReportStyleAction->Checked());
  Frame->ReportStyleAction->Execute();
  EXPECT_EQ(Frame->ListView()->ViewStyle(), vsReport);
  EXPECT_TRUE(Frame->ReportStyleAction->Checked());
  Frame->ListView()->SetViewStyle(vsSmallIcon);
  Frame->ToggleReportStyle();
  // Toggling from a third style leads to the list as well; the report comes only from the list.
  EXPECT_EQ(Frame->ListView()->ViewStyle(), vsList);

  TToolBar Bar;
  for (TAction* Action : {Frame->FilterAction, Frame->ReportStyleAction, Frame->ConvertAction}) {
    auto* Button = new TToolButton(&Bar);
    Button->SetAction(Action);
    Button->SetToolBar(&Bar);
  }
  // Hides the button of ReportStyleAction, found by its action and not by its place; the buttons
  // on either side stay visible.
  Frame->CustomizeToolBar(&Bar);
  ASSERT_EQ(Bar.ButtonCount(), 3);
  const auto Visible = [&Bar](int I) { return qobject_cast<TToolButton*>(Bar.Buttons(I))->Visible(); };
  EXPECT_TRUE(Visible(0));
  EXPECT_FALSE(Visible(1));
  EXPECT_TRUE(Visible(2));
}

// Free Pascal and Lazarus units with their include files and conditional blocks: the scan counts
// them, the conversion rewrites each unit in one undo step that takes it back to its text, leaves
// no literal worth converting outside the declarations it wrote, and rewrites nothing that was
// not converted.
TEST_F(MultiFileWizardTest, RealUnitsAreConvertedWithoutDamage) {
  // The test needs sources at these fixed places and is skipped when either folder is missing.
  const QString Fpc = QStringLiteral("/usr/share/fpcsrc/3.2.2");
  const QString Lazarus = QStringLiteral("/usr/lib/lazarus/2.2.6");
  if (!QFileInfo::exists(Fpc) || !QFileInfo::exists(Lazarus)) GTEST_SKIP() << "Free Pascal or Lazarus sources not installed";
  const struct {
    QString Source;
    // An include file to be listed with the unit; empty when there is none.
    QString Include;
  } Units[] = {
      {Lazarus + QStringLiteral("/components/lazreport/source/lr_pars.pas"), Lazarus + QStringLiteral("/components/lazreport/source/lr_vers.inc")},
      {Lazarus + QStringLiteral("/lcl/interfaces/customdrawn/customdrawn_x11proc.pas"),
       Lazarus + QStringLiteral("/lcl/interfaces/customdrawn/customdrawndefines.inc")},
      {Lazarus + QStringLiteral("/lcl/interfaces/customdrawn/customdrawnwslazdeviceapis.pas"), QString()},
      {Fpc + QStringLiteral("/packages/numlib/src/numlib.pas"), QString()},
  };
  QStringList Listed;
  // The original bytes by the path of the copy, kept to compare both the disk and the text after
  // undo.
  QMap<QString, QByteArray> Originals;
  for (const auto& Unit : Units) {
    for (const QString& File : {Unit.Source, Unit.Include}) {
      if (File.isEmpty()) continue;
      QFile In(File);
      ASSERT_TRUE(In.open(QIODevice::ReadOnly)) << File.toStdString();
      const QByteArray Bytes = In.readAll();
      // Works on copies and keeps only the last folder of the source, so a unit and its include
      // file stay side by side: "source/lr_pars.pas" next to "source/lr_vers.inc".
      const QString Copy = Dir.Write(QFileInfo(File).dir().dirName() + u'/' + QFileInfo(File).fileName(), Bytes);
      Originals[Copy] = Bytes;
      Listed << Copy;
    }
  }
  MakeFrame();
  Add(Listed);
  ASSERT_EQ(Frame->ListView()->Items().Count(), Listed.size());
  // The include files hold no literal, nor does the unit whose literals all name external routines.
  Frame->ScanAndFilter();
  // Six files are listed, four units and two include files, and three remain, which matches the
  // three reported as removed.
  const QStringList Scanned{"source/lr_pars.pas | 25 / 25  |", "customdrawn/customdrawn_x11proc.pas | 8 / 8  |",
                            "customdrawn/customdrawnwslazdeviceapis.pas | 12 / 15  |"};
  EXPECT_EQ(Rows(), Scanned);
  EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Info: Removed 3 files")});
  Frame->SetEditor(TopEditor());
  // One answer for each of the three remaining units.
  for (int I = 0; I < 3; ++I) ScriptDialog(true);
  const int Steps = Host.Counter(QStringLiteral("undo steps"));
  Frame->ConvertFiles();
  QStringList Marked;
  for (const QString& Row : Scanned) Marked << Row + QStringLiteral(" converted");
  EXPECT_EQ(Rows(), Marked);
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 3);
  const QRegularExpression LineBreak(QStringLiteral("\r?\n"));
  for (auto It = Originals.cbegin(); It != Originals.cend(); ++It) {
    const QString File = It.key();
    SCOPED_TRACE(File.toStdString());
    const QString Original = QString::fromUtf8(It.value());
    const auto Buffer = BufferOf(File);
    // Only the listed units that had literals were opened; no file on disk changed.
    EXPECT_EQ(bool(Buffer), Original.contains(u'\'') && File.endsWith(QStringLiteral(".pas")) && !File.endsWith(QStringLiteral("numlib.pas")));
    // The conversion changes the text in the editor only; the file on disk keeps its bytes.
    EXPECT_EQ(Dir.Read(QDir(Dir.Path()).relativeFilePath(File)), It.value());
    if (!Buffer) continue;
    const QString Converted = QString::fromStdString(Host.BufferBytes(Buffer));
    // No literal worth converting is left.
    TStringTokenList Left;
    // Collects from the converted text. The declarations just written contain literals too, but an
    // empty result shows that they are not offered again.
    CollectResStrings(Left, Converted);
    EXPECT_EQ(Left.Count(), 0);
    // Without the block of declarations every line is the original one, or held a literal.
    QStringList After = Converted.split(LineBreak);
    const qsizetype BlockStart = After.indexOf(ResStrSectionStartMarker.toString());
    const qsizetype BlockEnd = After.indexOf(ResStrSectionEndMarker.toString());
    ASSERT_GE(BlockStart, 0);
    ASSERT_GT(BlockEnd, BlockStart);
    // Removes the block with both marker lines and the one line after it: with markers at 10 and
    // 14 that is six lines, 10 to 15.
    After.remove(BlockStart, BlockEnd - BlockStart + 2);
    // The unit keeps its line breaks, the last one included.
    const QStringList Before = Original.split(LineBreak);
    // The counts must agree before the lines are compared by index; one line too many would shift
    // all that follow.
    ASSERT_EQ(After.size(), Before.size());
    for (qsizetype I = 0; I < Before.size(); ++I) {
      // A line may differ only if it held a quote before; any other difference is damage done by
      // the conversion.
      if (After[I] != Before[I]) {
        EXPECT_TRUE(Before[I].contains(u'\'')) << Before[I].toStdString() << " -> " << After[I].toStdString();
      }
    }
    // One undo takes the whole conversion back.
    EXPECT_TRUE(Buffer->Undo());
    EXPECT_EQ(QString::fromStdString(Host.BufferBytes(Buffer)), Original);
    EXPECT_FALSE(Buffer->Undo());
  }
}

TEST_F(MultiFileWizardTest, AnIncludeFileIsRefusedUnchangedAndEndsTheRun) {
  // Has a literal, so the scan keeps the file, but no implementation part where the declarations
  // could go.
  const QByteArray IncText = "procedure Show;\r\nbegin\r\n  WriteLn('Included text');\r\nend;\r\n";
  const QString Inc = Dir.Write(QStringLiteral("Parts.inc"), IncText);
  const QString Alpha = Write(QStringLiteral("Alpha.pas"));
  MakeFrame();
  Add({Inc, Alpha});
  Frame->ScanAndFilter();
  EXPECT_EQ(Rows(), (QStringList{"Parts.inc | 1 / 1  |", "Alpha.pas | 2 / 3  |"}));
  Frame->SetEditor(TopEditor());
  // The dialog still comes up and is accepted for the include file; the refusal follows when the
  // declarations have to be placed. One answer is enough, as the run ends there.
  ScriptDialog(true);
  Frame->ConvertAction->Execute();
  EXPECT_EQ(Rows(), (QStringList{"Parts.inc | 1 / 1  |", "Alpha.pas | 2 / 3  |"}));
  EXPECT_EQ(TakeMessages(), (QStringList{QStringLiteral("Info: Removed 0 files"),
                                         QStringLiteral("Error: Cannot place the declarations: Parts.inc has no implementation part")}));
  // The refusal leaves the buffer as it was, with no half-done replacement.
  EXPECT_EQ(TextOf(Inc), QString::fromUtf8(IncText));
  EXPECT_FALSE(BufferOf(Alpha));
}

TEST_F(MultiFileWizardTest, Screenshots) {
  const QString Alpha = Write(QStringLiteral("Alpha.pas"));
  const QString Gamma = Write(QStringLiteral("Gamma.pas"));
  const QString Beta = Write(QStringLiteral("Beta.pas"));
  MakeFrame();
  Add({Alpha, Write(QStringLiteral("Plain.pas")), Gamma, Beta});
  // Drops Plain, which has no strings, so the rows are Alpha, Gamma and Beta from here on.
  Frame->ScanAndFilter();
  Frame->SetEditor(TopEditor());
  // Row 1 is Gamma, the one unit that gets converted, so the picture shows marked and unmarked
  // rows together.
  Select({1});
  ScriptDialog(true);
  Frame->ConvertFiles();
  Frame->ListView()->ClearSelection();
  // Selects a row other than the converted one, so that the mark and the selection can be told
  // apart in the picture.
  Frame->ListView()->Items().Item(2)->SetSelected(true);
  Dock->show();
  ASSERT_FALSE(SaveScreenshot(Dock.get(), QStringLiteral("TMultiFileWizardFrame-report")).isEmpty());
  Frame->ToggleReportStyle();
  ASSERT_FALSE(SaveScreenshot(Dock.get(), QStringLiteral("TMultiFileWizardFrame-list")).isEmpty());
  TakeMessages();
}

}  // namespace
}  // namespace kyx::test
