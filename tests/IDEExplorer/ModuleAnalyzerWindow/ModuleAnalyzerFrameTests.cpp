// The module analyzer's frame over the fixture project: the lists, the status bar, the
// actions, sorting, the module report through its dialog, the list reports, the start
// message and its setting, and the busy guard of a running analysis.
#include "IDEExplorer/ModuleAnalyzer/Window/Kyx.ModuleAnalyzer.Frame.h"

#include "../ModuleAnalyzer/ModuleAnalyzerTestSupport.h"
#include "Common/KvEngineDefs.h"
#include "Common/Kyx.ImageProvider.h"
#include "Controls/ComCtrlsEx.h"
#include "Controls/Txtdsfrm.h"
#include "IDEExplorer/ModuleAnalyzer/Window/ModuleReportFrm.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/Clipbrd.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Windows/RegistryIniFile.h"
#include "World/Kyx.Messaging.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"
#include "support/gui/TileImageProvider.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace kyx::test {
namespace {

// Collects the information messages sent through the bus while it lives.
class TInfoCatcher {
public:
  // The handler captures this, so the object has to stay at one address while it is subscribed;
  // the tests keep it as a plain local.
  TInfoCatcher() {
    FId = TInfoDialogMessage::Subscribe(
        [this](TObject*, TMessageBase& M) { Messages << static_cast<TInfoDialogMessage&>(M).MessageText(); });
  }
  // Unsubscribes in the destructor body, which runs before Messages is destroyed, so the handler
  // can't append to a dead list.
  ~TInfoCatcher() { TInfoDialogMessage::Unsubscribe(FId, true); }
  // Texts in the order they arrived, so tests can check both how many were sent and what they
  // said.
  QStringList Messages;

private:
  // The subscription's id, kept because Unsubscribe needs it.
  int FId;
};

// Copies a fixture folder with its subfolders into the test's own folder, so that tests can write
// beside the sources without touching the test data. A failed ASSERT leaves only this helper: the
// failure is recorded, but SetUp goes on.
void CopyFixture(const QString& Name, const TempDir& Dir) {
  const QString source = TestDataDir() + QStringLiteral("/moduleanalyzer/") + Name;
  QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
    // The path relative to the fixture root keeps the folder layout: ".../Project1/lib/Utils.pas"
    // is written as "lib/Utils.pas", which the search path and the expected rows depend on.
    Dir.Write(QDir(source).relativeFilePath(file), in.readAll());
  }
}

// The one key that the helpers, SetUp and the start message tests go through, so they look at the
// same stored settings.
QString SettingsKey() { return JarnexBaseRegistryKey(JarnexVersion); }

// Writes raw text rather than a Boolean, because a test also stores values such as "maybe" and an
// empty text.
void StoreShowStartMsg(const QString& Value) {
  TRegistryIniFile ini(SettingsKey());
  ini.WriteString(TKyxModuleAnalyzerFrame::SettingsSection(), QStringLiteral("ShowStartMsg"), Value);
}

QString StoredShowStartMsg() {
  TRegistryIniFile ini(SettingsKey());
  return ini.ReadString(TKyxModuleAnalyzerFrame::SettingsSection(), QStringLiteral("ShowStartMsg"), QStringLiteral("<none>"));
}

// Reads the captions from top to bottom, so comparing the result checks the order of the rows as
// well as their content.
QStringList Captions(const TListView* List) {
  QStringList captions;
  for (int i = 0; i < List->Items().Count(); ++i) captions << List->Items()[i]->Caption();
  return captions;
}

// Gives each test a fresh copy of the project, a provider that records the images asked for, and
// settings with the start message turned off. Tests then call MakeFrame or MakeAnalysed, depending
// on how far the frame has to be when they begin.
class ModuleAnalyzerFrame : public ParserFixture {
protected:
  // Everything a frame reads is prepared here, before a test creates one: the image provider, the
  // stored settings, the project sources and the executable.
  void SetUp() override {
    ParserFixture::SetUp();
    TBaseFrame::SetImageProvider(&Images);
    // Erasing the whole section keeps settings stored by an earlier test's frame from reaching
    // this one.
    TRegistryIniFile(SettingsKey()).EraseSection(TKyxModuleAnalyzerFrame::SettingsSection());
    // The start message is not what most tests look at.
    StoreShowStartMsg(QStringLiteral("False"));
    CopyFixture(QStringLiteral("Project1"), Dir);
    // The executable is built rather than copied. Its two named resources and the one with number
    // 1 appear in the resources list as "DESCRIPTION", "PACKAGEINFO" and "#1".
    Dir.Write(QStringLiteral("Project1.exe"),
              BuildTestExecutable({QStringLiteral("DESCRIPTION"), QStringLiteral("PACKAGEINFO")}, {1}).Bytes);
    SetClipboardService(nullptr);
  }
  // The frame goes first, while the provider and the context class it was created with are still
  // installed; after that the globals are put back for the next test.
  void TearDown() override {
    // Deleting the frame also takes it out of its Qt parent, so Host won't delete it a second
    // time.
    Frame.reset();
    // Images is a member of this fixture, so the global pointer to it must not outlive the test.
    TBaseFrame::SetImageProvider(nullptr);
    // Undoes the replacement made by the test that installs TFixtureContext.
    ModuleAnalyzerContextClass = &TModuleAnalyzerContext::Create;
    ParserFixture::TearDown();
  }
  // The frame in a host window, as in the IDE (a frame loads its images once it has a parent).
  void MakeFrame() {
    // The new frame is built before reset deletes an older one. A test that needs the old frame's
    // settings written before the next frame reads them has to call Frame.reset() itself first.
    Frame.reset(TBaseFrame::Create<TKyxModuleAnalyzerFrame>(Host.get()));
    Host->setCentralWidget(Frame.get());
    Host->resize(720, 300);
  }
  // The frame with the fixture project opened and analysed.
  void MakeAnalysed() {
    // A failed ASSERT at the end returns from this helper only; the calling test carries on with a
    // frame that isn't analysed.
    MakeFrame();
    Frame->OpenProject(Dpr(), Exe());
    Frame->AnalyseProject();
    ASSERT_EQ(Frame->Engine().ProjectState(), psAnalyzed);
  }
  QString Dpr() const { return Dir.File(QStringLiteral("Project1.dpr")); }
  QString Exe() const { return Dir.File(QStringLiteral("Project1.exe")); }
  // Joins one row to "caption|path|resource|kind", with paths relative to the test folder so that
  // the expected texts are fixed. Example: "MainForm|forms/MainForm.pas|TMainWindow|Resource".
  QString RowText(int Row) const {
    TListItem* item = Frame->ModuleList()->Items()[Row];
    QStringList texts{item->Caption()};
    // Texts that aren't absolute paths, such as "Source", come back from relativeFilePath as they
    // are, so the sub items can all go through the same call.
    for (const QString& s : item->SubItems().List()) texts << QDir(Dir.Path()).relativeFilePath(s);
    // The caption sits at index 0, so sub item 0 is texts[1]. An empty path stays an empty field,
    // which gives "System|||Not found" for a module without path and resource.
    texts[1] = item->SubItems().Strings(0).isEmpty() ? QString() : texts[1];
    return texts.join(u'|');
  }

  // Members are destroyed in reverse order: Frame before its parent Host, and Images after both.
  TTileImageProvider Images;
  TempDir Dir;
  std::unique_ptr<QMainWindow> Host = std::make_unique<QMainWindow>();
  std::unique_ptr<TKyxModuleAnalyzerFrame> Frame;
};

// Follows the frame through its states: created, settings loaded, project opened, analysed and
// closed. At each step it checks the status bar, which actions are enabled and what the lists
// hold.
TEST_F(ModuleAnalyzerFrame, FixtureProjectOpenedAndAnalysed) {
  MakeFrame();
  EXPECT_EQ(Frame->StatusPanelText(0), QStringLiteral("Ready"));
  Frame->InitSettings();
  EXPECT_EQ(Frame->StatusPanelText(0), QStringLiteral("No project loaded"));
  EXPECT_EQ(Frame->PageControl()->currentWidget(), Frame->ModulesTab());
  // The enabled states are read after an explicit UpdateActions, so the checks don't wait for the
  // event loop to refresh the actions.
  Frame->ActionList1()->UpdateActions();
  EXPECT_FALSE(Frame->actAnalyze->Enabled());
  EXPECT_FALSE(Frame->actReport->Enabled());
  EXPECT_FALSE(Frame->actOpenFile->Enabled());

  Frame->OpenProject(Dpr(), Exe());
  EXPECT_EQ(Frame->StatusPanelText(0), QStringLiteral("Project: Project1"));
  // Opening alone already fills the resources list; the module list and its report need the
  // analysis.
  EXPECT_EQ(Captions(Frame->ResourcesList()),
            (QStringList{QStringLiteral("DESCRIPTION"), QStringLiteral("PACKAGEINFO"), QStringLiteral("#1")}));
  Frame->ActionList1()->UpdateActions();
  EXPECT_TRUE(Frame->actAnalyze->Enabled());
  EXPECT_FALSE(Frame->actReport->Enabled());

  Frame->actAnalyze->trigger();
  EXPECT_EQ(Frame->StatusPanelText(0), QStringLiteral("Project Analyzed: Project1"));
  // The kinds add up to the total: 1 not found, 2 source, 1 resource and 1 custom make 5, the same
  // five rows that are compared below.
  EXPECT_EQ(Frame->StatusPanelText(1), QStringLiteral("Modules: 5; Not found 1; Source 2; Resource 1; Custom 1"));
  Frame->ActionList1()->UpdateActions();
  EXPECT_TRUE(Frame->actReport->Enabled());
  EXPECT_TRUE(Frame->actOpenFile->Enabled());

  // One expected row: its text as RowText builds it, and its kind, which is checked against the
  // image index.
  struct TRow {
    const char* Text;
    TReportModule Kind;
  };
  const TRow rows[] = {
      {"System|||Not found", rmNotFound},
      {"Utils|lib/Utils.pas||Source", rmSource},
      {"MainForm|forms/MainForm.pas|TMainWindow|Resource", rmResource},
      {"Project1|Project1.dpr||Source", rmSource},
      {"Project1.res|Project1.res|Custom Resource|Custom", rmCustomRes},
  };
  // An ASSERT, because the loop below indexes five rows and must not run past a shorter list.
  ASSERT_EQ(Frame->ModuleList()->Items().Count(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(RowText(i), QString::fromLatin1(rows[i].Text));
    // The frame's image list started empty: a row's image index is its kind.
    EXPECT_EQ(Frame->ModuleList()->Items()[i]->ImageIndex(), static_cast<int>(rows[i].Kind)) << rows[i].Text;
    EXPECT_EQ(Frame->ImgMapping(rows[i].Kind), static_cast<int>(rows[i].Kind));
  }
  // Entries end with a slash. cleanPath resolves the ".." and leaves no slash at the end, so one
  // is added: for a test folder "/tmp/x" the second entry is "/tmp/nowhere/".
  EXPECT_EQ(Captions(Frame->SearchPathList()),
            (QStringList{Dir.Path() + u'/', QDir::cleanPath(Dir.Path() + QStringLiteral("/../nowhere")) + u'/',
                         Dir.Path() + QStringLiteral("/lib/")}));

  Frame->CloseProject();
  EXPECT_EQ(Frame->StatusPanelText(0), QStringLiteral("No project loaded"));
  // Closing empties the module and search path lists, while the resources stay.
  EXPECT_EQ(Frame->ModuleList()->Items().Count(), 0);
  EXPECT_EQ(Frame->SearchPathList()->Items().Count(), 0);
  EXPECT_EQ(Frame->ResourcesList()->Items().Count(), 3);  // until the next project opens
}

// The order matters because the positions serve as image indexes: the four module kinds come
// first, and the two sort marks follow at 4 and 5.
TEST_F(ModuleAnalyzerFrame, ImagesAreLoadedByNameInOrder) {
  MakeFrame();
  // Only the first 13 names are compared. "Resource" is expected twice, at 2 among the module
  // kinds and again at 11.
  EXPECT_EQ(Images.Loaded.mid(0, 13),
            (QStringList{"Not Found", "Code", "Resource", "Custom Resource", "Drop Down", "Close Up", "Open Project",
                         "Analyze", "Report", "Open Module", "Search Path", "Resource", "Modules"}));
  // false gives index 4, "Drop Down", and true gives index 5, "Close Up", counted in the load
  // order above.
  EXPECT_EQ(Frame->ImgSortIndex(false), 4);
  EXPECT_EQ(Frame->ImgSortIndex(true), 5);
}

// The position in the action list is part of what is checked, separators included, so moving an
// action means moving its row in the table.
TEST_F(ModuleAnalyzerFrame, ActionsInOrderWithCaptionsAndHints) {
  MakeFrame();
  struct TCase {
    const char* Name;
    const char* Caption;
    const char* Hint;
  };
  const TCase cases[] = {
      {"actOpen", "Open", "Open Project or map File"},
      {"actAnalyze", "Analyze", "Analyze"},
      {"actSep1", "-", ""},
      {"actReport", "Modules Report", "Modules Report"},
      {"actSearchPathReport", "Search Path Report", "Search Path Report"},
      {"actResourcesReport", "Linked Resources Report", "Linked Resources Report"},
      {"actSep2", "-", ""},
      {"actOpenFile", "Open File", "Open File"},
      {"actSep3", "-", ""},
  };
  ASSERT_EQ(Frame->ActionList1()->ActionCount(), 9);
  for (int i = 0; i < 9; ++i) {
    TCustomAction* action = Frame->ActionList1()->Actions(i);
    EXPECT_EQ(action->objectName(), QString::fromLatin1(cases[i].Name));
    EXPECT_EQ(action->Caption(), QString::fromLatin1(cases[i].Caption));
    EXPECT_EQ(action->Hint(), QString::fromLatin1(cases[i].Hint));
    // A caption of "-" is what makes a separator. QByteArray compares the characters; comparing
    // the two literals directly would compare pointers.
    EXPECT_EQ(action->isSeparator(), QByteArray(cases[i].Caption) == "-") << cases[i].Name;
  }
  // The open action is in the list but hidden.
  EXPECT_FALSE(Frame->actOpen->Visible());
  Frame->ActionList1()->UpdateActions();
  // Unlike the modules report, these two reports are enabled even when no project has been opened.
  EXPECT_TRUE(Frame->actSearchPathReport->Enabled());
  EXPECT_TRUE(Frame->actResourcesReport->Enabled());
}

// Checks the order of the rows, the sort state of the list and the arrows in the header after each
// click, all on one frame.
TEST_F(ModuleAnalyzerFrame, ColumnClicksSortAndMarkTheSortColumn) {
  MakeAnalysed();
  struct TCase {
    int Column;
    bool Descending;
    const char* Captions;
  };
  // Clicked one after the other: each column ascending, then the same column again descending.
  const TCase cases[] = {
      // Paths are full names in one folder: empty first, then "forms/", "lib/", "Project1.*".
      {1, false, "System,MainForm,Utils,Project1,Project1.res"},
      {1, true, "Project1.res,Project1,Utils,MainForm,System"},
      // Three empty resources fall back to their captions.
      {2, false, "Project1,System,Utils,Project1.res,MainForm"},
      {2, true, "MainForm,Project1.res,Utils,System,Project1"},
      {3, false, "Project1.res,System,MainForm,Project1,Utils"},
      {3, true, "Utils,Project1,MainForm,System,Project1.res"},
      {0, false, "MainForm,Project1,Project1.res,System,Utils"},
      {0, true, "Utils,System,Project1.res,Project1,MainForm"},
  };
  // The cases depend on their order: the direction follows from the click before. The first click
  // on column 1 sorts ascending and the second turns it to descending, so a case can't be moved or
  // removed alone.
  for (const TCase& c : cases) {
    Frame->ModuleListColumnClick(c.Column);
    SCOPED_TRACE(c.Captions);
    EXPECT_EQ(Captions(Frame->ModuleList()).join(u','), QString::fromLatin1(c.Captions));
    EXPECT_EQ(Frame->ModuleList()->SortColumn(), c.Column);
    EXPECT_EQ(Frame->ModuleList()->SortDecending(), c.Descending);
    for (int i = 0; i < 4; ++i) {
      // Unstyled, the header's arrow marks the column, not an image.
      EXPECT_EQ(Frame->ModuleList()->Columns()[i]->ImageIndex(), -1);
      // 0 means no arrow, 1 ascending and 2 descending. For the case {1, true} column 1 must give
      // 2 and columns 0, 2 and 3 must give 0.
      EXPECT_EQ(Frame->ModuleList()->ColumnArrow(i), i == c.Column ? (c.Descending ? 2 : 1) : 0);
    }
    // The kind image follows its row.
    for (int i = 0; i < 5; ++i) {
      TListItem* item = Frame->ModuleList()->Items()[i];
      // Sub item 2 is the kind as text. Comparing it with the text for the image index shows that
      // both moved together when the rows were sorted.
      EXPECT_EQ(item->SubItems().Strings(2), ReportModuleText(static_cast<TReportModule>(item->ImageIndex())));
    }
  }
}

TEST_F(ModuleAnalyzerFrame, ScreenshotsOfTheTabs) {
  MakeAnalysed();
  Frame->ModuleListColumnClick(3);
  Host->show();
  // Lets the shown window handle its pending layout and paint events before the first picture is
  // taken.
  QApplication::processEvents();
  SaveScreenshot(Host.get(), QStringLiteral("TKyxModuleAnalyzerFrame-Modules"));
  Frame->PageControl()->setCurrentWidget(Frame->SearchPathTab());
  SaveScreenshot(Host.get(), QStringLiteral("TKyxModuleAnalyzerFrame-SearchPath"));
  Frame->PageControl()->setCurrentWidget(Frame->ResourcesTab());
  SaveScreenshot(Host.get(), QStringLiteral("TKyxModuleAnalyzerFrame-Resources"));
  EXPECT_EQ(Frame->PageControl()->tabText(2), QStringLiteral("Resources"));
}

// Builds the dialog without a frame, so the values checked first are its own defaults.
TEST_F(ModuleAnalyzerFrame, ReportDialogDefaultsAndScreenshot) {
  TKyxModuleAnalyzerReportForm form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Module Report"));
  EXPECT_EQ(form.Modules(), TReportModules{rmResource});
  EXPECT_EQ(form.Columns(), (TReportColumns{rcPath, rcResource}));
  EXPECT_EQ(form.LineSeparator(), seCRLF);
  EXPECT_EQ(form.ColumnSeparator(), seTAB);
  EXPECT_FALSE(form.UseQuotes());
  EXPECT_FALSE(form.SelectedOnly());
  // The order of the entries is the order of the separator values: the test sets entry 3 and reads
  // back seComma, and it uses seTAB itself as an index further down.
  const QStringList separators{"CRLF", "TAB", ";", ",", " "};
  for (QComboBox* box : {form.LineSepBox(), form.ColumnSepBox()}) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    EXPECT_EQ(items, separators);
  }
  EXPECT_EQ(QFileInfo(form.FileName()).fileName(), QStringLiteral("report1.txt"));
  EXPECT_TRUE(QFileInfo(form.FileName()).isAbsolute());
  // The option has to be off, so that choosing an existing file still asks before replacing it.
  EXPECT_FALSE(form.SaveDialog()->testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(form.SaveDialog()->defaultSuffix(), QStringLiteral("txt"));

  // The properties and the boxes are one.
  form.SetModules({rmNotFound, rmCustomRes});
  EXPECT_TRUE(form.ModuleBox(rmNotFound)->isChecked());
  EXPECT_FALSE(form.ModuleBox(rmResource)->isChecked());
  form.ColumnSepBox()->setCurrentIndex(3);
  EXPECT_EQ(form.ColumnSeparator(), seComma);
  // Back to the defaults, so the picture shows the dialog as it first opens.
  form.SetModules({rmResource});
  form.ColumnSepBox()->setCurrentIndex(seTAB);
  SaveScreenshot(&form, QStringLiteral("TKyxModuleAnalyzerReportForm"));
}

TEST_F(ModuleAnalyzerFrame, BrowsePutsTheChosenNameIntoTheEdit) {
  TKyxModuleAnalyzerReportForm form;
  const QString chosen = Dir.File(QStringLiteral("chosen.txt"));
  // The first callback opens the file dialog and blocks until it closes; the second works the
  // dialog meanwhile. A failed ASSERT in the second leaves only that lambda.
  const bool driven = RunModal([&] { form.BrowseClick(); },
                               [&](QWidget* Dialog) {
                                 auto* files = qobject_cast<QFileDialog*>(Dialog);
                                 ASSERT_NE(files, nullptr);
                                 EXPECT_EQ(files->windowTitle(), QStringLiteral("Report"));
                                 // "fileNameEdit" is the object name of the name box in Qt's own
                                 // file dialog. A native dialog has no such child, and the ASSERT
                                 // below would fail.
                                 auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                                 ASSERT_NE(name, nullptr);
                                 name->setText(chosen);
                                 QTest::keyClick(name, Qt::Key_Return);
                               });
  EXPECT_TRUE(driven);
  EXPECT_EQ(form.FileName(), chosen);
}

// The module report through the dialog: Setup sets the dialog's options before OK.
struct TReportCase {
  const char* Name;
  // May be empty, which leaves the dialog at the defaults that the test sets before each report.
  std::function<void(TKyxModuleAnalyzerReportForm&)> Setup;
  // Rows selected in the module list before the report; they count in the case that turns on
  // SelectedOnly.
  std::vector<int> SelectedRows;
  QString Expected;  // "%1" stands for the project's folder
};

// Runs the same frame through several option sets and expects exactly the same text in the file
// and on the clipboard. The rows keep the order of the list: System, Utils, MainForm, Project1,
// Project1.res.
TEST_F(ModuleAnalyzerFrame, ModuleReportGoesToTheFileAndTheClipboard) {
  MakeAnalysed();
  const QString mainForm = QStringLiteral("%1/forms/MainForm.pas");
  const std::vector<TReportCase> cases = {
      {"defaults: path and form class of the resource modules", nullptr, {}, mainForm + QStringLiteral("\tTMainWindow\r\n")},
      {"quotes around every value, empty ones too",
       [](TKyxModuleAnalyzerReportForm& F) {
         F.SetUseQuotes(true);
         F.SetModules({rmNotFound, rmResource});
         F.SetColumns({rcModule, rcResource});
       },
       {},
       QStringLiteral("\"System\"\t\"\"\r\n\"MainForm\"\t\"TMainWindow\"\r\n")},
      {"selection only, two rows",
       [](TKyxModuleAnalyzerReportForm& F) {
         // All four kinds are switched on, so the selection alone limits the output: rows 1 and 4
         // are Utils and Project1.res.
         F.SetSelectedOnly(true);
         F.SetModules({rmNotFound, rmSource, rmResource, rmCustomRes});
         F.SetColumns({rcModule});
       },
       {1, 4},
       QStringLiteral("Utils\r\nProject1.res\r\n")},
      {"semicolon columns, comma lines",
       [](TKyxModuleAnalyzerReportForm& F) {
         F.SetColumnSeparator(seSemiCol);
         // The line separator also follows the last row, which is why the expected text ends with
         // a comma.
         F.SetLineSeparator(seComma);
         F.SetModules({rmSource});
         F.SetColumns({rcModule, rcPath});
       },
       {},
       QStringLiteral("Utils;%1/lib/Utils.pas,Project1;%1/Project1.dpr,")},
  };
  for (const TReportCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The list is shared by all cases, so a selection left by the case before would leak into this
    // one.
    Frame->ModuleList()->ClearSelection();
    for (int row : c.SelectedRows) Frame->ModuleList()->Items()[row]->SetSelected(true);
    // The distance from the start of the vector numbers the files report-0.txt, report-1.txt and
    // so on. Each name is new, so no question about overwriting comes up. This needs c to be a
    // reference into cases, not a copy.
    const QString file = Dir.File(QStringLiteral("report-%1.txt").arg(&c - cases.data()));
    const bool driven = RunModal([&] { Frame->actReport->trigger(); },
                                 [&](QWidget* Dialog) {
                                   auto* form = qobject_cast<TKyxModuleAnalyzerReportForm*>(Dialog);
                                   ASSERT_NE(form, nullptr);
                                   // Each report starts from the defaults here.
                                   form->SetModules({rmResource});
                                   form->SetColumns({rcPath, rcResource});
                                   form->SetLineSeparator(seCRLF);
                                   form->SetColumnSeparator(seTAB);
                                   form->SetUseQuotes(false);
                                   form->SetSelectedOnly(false);
                                   // Runs after the resets above, so a case has to state only what
                                   // differs from the defaults.
                                   if (c.Setup) c.Setup(*form);
                                   form->SetFileName(file);
                                   form->OKButton()->click();
                                 });
    ASSERT_TRUE(driven);
    // The folder is filled in only where the marker exists, because QString::arg warns when there
    // is nothing to replace. One call replaces every "%1", so the two paths of the last case are
    // both completed.
    const QString expected = c.Expected.contains(QStringLiteral("%1")) ? c.Expected.arg(Dir.Path()) : c.Expected;
    EXPECT_EQ(Clipboard().GetText(), expected);
    EXPECT_EQ(QString::fromUtf8(Dir.Read(QFileInfo(file).fileName())), expected);
  }
}

// Leaves the report dialog once by its button and once by the Escape key, after a file name was
// already set, and expects neither output to change.
TEST_F(ModuleAnalyzerFrame, ACancelledOrEscapedReportWritesNothing) {
  MakeAnalysed();
  // A known text, so that an unwanted write to the clipboard shows up.
  Clipboard().SetText(QStringLiteral("before"));
  const QString file = Dir.File(QStringLiteral("cancelled.txt"));
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Cancel");
    const bool driven = RunModal([&] { Frame->actReport->trigger(); },
                                 [&](QWidget* Dialog) {
                                   auto* form = qobject_cast<TKyxModuleAnalyzerReportForm*>(Dialog);
                                   ASSERT_NE(form, nullptr);
                                   form->SetFileName(file);
                                   if (!escape) {
                                     form->CancelButton()->click();
                                     return;
                                   }
                                   QWidget* focus = QApplication::focusWidget();
                                   // The key goes to the focused control if it belongs to this
                                   // dialog, as it would for a user, and otherwise to the dialog
                                   // itself, since the focus may be nowhere or in another window.
                                   QTest::keyClick(focus && focus->window() == form ? focus : form, Qt::Key_Escape);
                                   EXPECT_FALSE(form->isVisible());
                                 });
    EXPECT_TRUE(driven);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(Clipboard().GetText(), QStringLiteral("before"));
  }
}

// Both list reports go through a destination dialog and then a file dialog, and write what the
// matching list shows, in its order.
TEST_F(ModuleAnalyzerFrame, ListReportsWriteOneCaptionPerLineToAFile) {
  MakeAnalysed();
  struct TCase {
    TAction* Action;
    QStringList Lines;
  };
  const TCase cases[] = {
      {Frame->actSearchPathReport,
       {Dir.Path() + u'/', QDir::cleanPath(Dir.Path() + QStringLiteral("/../nowhere")) + u'/',
        Dir.Path() + QStringLiteral("/lib/")}},
      {Frame->actResourcesReport, {QStringLiteral("DESCRIPTION"), QStringLiteral("PACKAGEINFO"), QStringLiteral("#1")}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Action->objectName().toStdString());
    const QString file = Dir.File(c.Action->objectName() + QStringLiteral(".txt"));
    const bool driven = RunModal([&] { c.Action->trigger(); },
                                 [&](QWidget* Dialog) {
                                   auto* destination = qobject_cast<TTextDestinationForm*>(Dialog);
                                   ASSERT_NE(destination, nullptr);
                                   destination->FileRadio()->click();
                                   // The file dialog opens from the OK click while the destination
                                   // dialog is still running, so it has to be driven from inside
                                   // the outer driver. If that doesn't happen, opening the written
                                   // file fails below.
                                   RunModal([&] { destination->OKBtn()->click(); },
                                            [&](QWidget* FileDialog) {
                                              auto* files = qobject_cast<QFileDialog*>(FileDialog);
                                              ASSERT_NE(files, nullptr);
                                              auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                                              ASSERT_NE(name, nullptr);
                                              name->setText(file);
                                              QTest::keyClick(name, Qt::Key_Return);
                                            });
                                 });
    ASSERT_TRUE(driven);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << file.toStdString();
    // Dropping the carriage returns and the last empty piece makes the check independent of the
    // line ending: "a\r\nb\r\n" splits into "a", "b" and "", and leaves "a" and "b".
    QStringList lines = QString::fromUtf8(written.readAll()).remove(u'\r').split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    EXPECT_EQ(lines, c.Lines);
  }
}

TEST_F(ModuleAnalyzerFrame, StartMessageOnceThenStoredOff) {
  // Removes the "False" that SetUp stored, so the frame starts from its default, which shows the
  // message.
  TRegistryIniFile(SettingsKey()).EraseSection(TKyxModuleAnalyzerFrame::SettingsSection());
  // Has to exist before InitSettings, which sends the message.
  TInfoCatcher messages;
  MakeFrame();
  EXPECT_TRUE(Frame->ShowStartMsg());
  Frame->InitSettings();
  // An ASSERT, since the checks below read the first entry.
  ASSERT_EQ(messages.Messages.size(), 1);
  EXPECT_TRUE(messages.Messages[0].startsWith(
      QStringLiteral("The Linked Modules Analyzer shows list of modules (units)\r\nand binary resources")));
  EXPECT_TRUE(messages.Messages[0].endsWith(QStringLiteral("extracted from the .exe or .dll are displayed.")));
  EXPECT_EQ(messages.Messages[0].count(QStringLiteral("\r\n")), 14);
  Frame->OpenDefaultProject();
  EXPECT_EQ(messages.Messages.size(), 1);
  // The stored value is read after the frame is gone. Having shown the message once is enough to
  // leave "False" for the next frame.
  Frame.reset();
  EXPECT_EQ(StoredShowStartMsg(), QStringLiteral("False"));

  MakeFrame();
  EXPECT_FALSE(Frame->ShowStartMsg());
  Frame->InitSettings();
  EXPECT_EQ(messages.Messages.size(), 1);
}

// Each stored text goes through a whole life of a frame: read on creation, checked, and then read
// again from the settings once the frame is destroyed.
TEST_F(ModuleAnalyzerFrame, StoredShowStartMsgTexts) {
  struct TCase {
    const char* Stored;
    bool Expected;
  };
  // The value starts True; texts that are no Boolean keep it.
  const TCase cases[] = {{"True", true}, {"False", false}, {"false", false}, {"0", false},
                         {"1", true},    {"", true},       {"maybe", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Stored);
    StoreShowStartMsg(QString::fromLatin1(c.Stored));
    MakeFrame();
    EXPECT_EQ(Frame->ShowStartMsg(), c.Expected);
    // The frame must be gone before the settings are read. They then hold a plain "True" or
    // "False": "0" ends as "False" and "maybe" as "True".
    Frame.reset();
    EXPECT_EQ(StoredShowStartMsg(), c.Expected ? QStringLiteral("True") : QStringLiteral("False"));
  }
}

// A context whose current project is the fixture.
class TFixtureContext : public TModuleAnalyzerContext {
public:
  QString CurrentProject() override { return Project; }
  QString CurrentTarget() override { return Target; }
  // Matches the factory that ModuleAnalyzerContextClass holds. It takes no arguments, so the paths
  // are passed through the static members below.
  static std::unique_ptr<TModuleAnalyzerContext> Create() { return std::make_unique<TFixtureContext>(); }
  // Shared by all instances; a test sets both paths before it creates the frame.
  static inline QString Project;
  static inline QString Target;
};

// InitSettings alone opens and analyses the project here; the test makes no call to OpenProject or
// AnalyseProject.
TEST_F(ModuleAnalyzerFrame, DefaultProjectOfTheContextIsAnalysed) {
  TFixtureContext::Project = Dpr();
  TFixtureContext::Target = Exe();
  // Installed before the frame is made; TearDown puts the base context back.
  ModuleAnalyzerContextClass = &TFixtureContext::Create;
  MakeFrame();
  Frame->InitSettings();
  EXPECT_EQ(Frame->Engine().ProjectState(), psAnalyzed);
  EXPECT_EQ(Frame->ModuleList()->Items().Count(), 5);
  EXPECT_EQ(Frame->StatusPanelText(0), QStringLiteral("Project Analyzed: Project1"));
}

TEST_F(ModuleAnalyzerFrame, OpenModuleThroughTheContext) {
  MakeAnalysed();
  // The base context cannot open files.
  Frame->ModuleList()->SetItemFocused(Frame->ModuleList()->Items()[1]);
  // Row 1 is Utils, a source module, so the request does reach the context, and the exception
  // comes through to the caller.
  EXPECT_THROW(Frame->OpenModule(), std::exception);
  // A custom resource is never opened.
  Frame->ModuleList()->SetItemFocused(Frame->ModuleList()->Items()[4]);
  // Row 4 is Project1.res. With the same context that throws for Utils, no exception means the
  // context wasn't asked.
  EXPECT_NO_THROW(Frame->OpenModule());
}

// The busy guard: requests that arrive while the analysis shows its progress run after it.
TEST_F(ModuleAnalyzerFrame, ProjectRequestsDuringTheAnalysisRunAfterIt) {
  struct TCase {
    const char* Name;
    // The calls made while the analysis is running, in this order.
    std::function<void(TKyxModuleAnalyzerFrame&, const QString& Dpr, const QString& Exe)> Requests;
    // The state after the delayed requests have run. Opening again gives psLoaded, not psAnalyzed,
    // because nothing starts a second analysis.
    TProjectState Final;
  };
  const TCase cases[] = {
      {"close", [](TKyxModuleAnalyzerFrame& F, const QString&, const QString&) { F.CloseProject(); }, psNone},
      {"close, then open again",
       [](TKyxModuleAnalyzerFrame& F, const QString& D, const QString& E) {
         F.CloseProject();
         F.OpenProject(D, E);
       },
       psLoaded},
      {"open, then close: the last wins",
       [](TKyxModuleAnalyzerFrame& F, const QString& D, const QString& E) {
         F.OpenProject(D, E);
         F.CloseProject();
       },
       psNone},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeFrame();
    Frame->OpenProject(Dpr(), Exe());
    bool ran = false;
    bool busyThen = false;
    // Starts at psNone, so the check for psLoaded fails if the handler never runs.
    TProjectState stateThen = psNone;
    // The timer is due at once but fires only when events are processed, and that happens inside
    // AnalyseProject. If the analysis handled no events, ran would stay false.
    QTimer::singleShot(0, Frame.get(), [&] {
      ran = true;
      busyThen = Frame->Busy();
      c.Requests(*Frame, Dpr(), Exe());
      stateThen = Frame->Engine().ProjectState();
    });
    Frame->AnalyseProject();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(busyThen);
    EXPECT_EQ(stateThen, psLoaded);  // nothing changed under the analysis
    // The analysis ran to its end before the delayed close: its summary is complete even in the
    // cases that finish in psNone.
    EXPECT_EQ(Frame->Engine().ModulesSummaryText(),
              QStringLiteral("Modules: 5; Not found 1; Source 2; Resource 1; Custom 1"));
    EXPECT_EQ(Frame->StatusPanelText(1), QStringLiteral("Modules: 5; Not found 1; Source 2; Resource 1; Custom 1"));
    EXPECT_FALSE(Frame->Busy());
    EXPECT_EQ(Frame->Engine().ProjectState(), c.Final);
    Frame.reset();
  }
}

TEST_F(ModuleAnalyzerFrame, AWindowCloseDuringTheAnalysisWaitsForIt) {
  // This window owns its frame; the fixture's Host and Frame play no part here.
  auto window = std::make_unique<QMainWindow>();
  auto* frame = TBaseFrame::Create<TKyxModuleAnalyzerFrame>(window.get());
  window->setCentralWidget(frame);
  window->show();
  frame->OpenProject(Dpr(), Exe());
  // Starts as true, so a timer that never fires makes the test fail.
  bool closedDuring = true;
  QTimer::singleShot(0, window.get(), [&] {
    window->close();
    // While the analysis runs, close() must leave the window visible; the request is remembered
    // and carried out later.
    closedDuring = !window->isVisible();
  });
  frame->AnalyseProject();
  EXPECT_FALSE(closedDuring);
  EXPECT_TRUE(window->isVisible());
  // The analysis finished in spite of the request: all five modules are listed.
  EXPECT_EQ(frame->ModuleList()->Items().Count(), 5);
  // The deferred close is a queued call.
  QApplication::processEvents();
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace kyx::test
