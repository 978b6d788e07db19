// The difference viewer program: its command line, the language mode it starts in, its
// settings kept between two starts, dropped files, and whole runs through the start-up routine.
#include "Controls/ComCtrlsEx.TreeView.h"
#include "support/BuildPaths.h"
#include "Controls/FormEx.h"
#include "Controls/KvShutters.h"
#include "Engine/CodeItemModels.h"
#include "Diff/StrDiff.h"
#include "Engine/CodeItems.h"
#include "Engine/SourceLanguages.h"
#include "KvTarvo/CustDiffFrm.h"
#include "KvTarvo/DiffOptsFrmEx.h"
#include "KvTarvo/KvDiffViewers.h"
#include "KvTarvo/Kyx_Tarvo.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/Vcl/Clipbrd.h"
#include "Platform/Vcl/Forms.h"
#include "Platform/Windows/Registry.h"
#include "KvTarvoTestSupport.h"
#include "World/IntLists32.h"
#include "World/Kyx.HistoryManager.h"
#include "World/Kyx.Messaging.Dialogs.h"
#include "World/QtClipbrd.h"
#include "World/VersRes.h"
#include "support/ProgramRun.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QTest>
#include <QThread>
#include <memory>

using namespace kyx;
using namespace kyx::test;

namespace {

// Each subkey named after a version, such as 21.0, counts as an installed IDE. The tests make and
// remove these keys under the local machine's root.
const QString SBdsKey = QStringLiteral("Software\\Embarcadero\\BDS");

// Removes the viewer's settings and every IDE key, so that a test starts on a bare store.
void ClearStore() {
  // A new TRegistry starts at the current user's root, where the viewer keeps its settings; only
  // the second one needs another root.
  TRegistry user;
  user.DeleteKey(QStringLiteral("Software\\Torvel Software\\KvTarvo"));
  TRegistry machine;
  machine.SetRootKey(HKEY_LOCAL_MACHINE);
  machine.DeleteKey(SBdsKey);
}

// Puts all four results into one string, so that a table row needs one comparison and a failure
// shows the whole outcome. The two names are filled in by a single arg call, so a percent sign in
// the left name is not taken for a place marker.
QString Describe(const TViewerCommandLine& L) {
  return QStringLiteral("mode=%1 lang=%2 left=%3 right=%4").arg(L.Mode).arg(L.LanguageIndex).arg(L.LeftFile, L.RightFile);
}

}  // namespace

// --- the command line ------------------------------------------------------------------------------

TEST(ViewerCommandLine, ParseTable) {
  const QSet<QString> existing{QStringLiteral("a.pas"), QStringLiteral("b.pas"), QStringLiteral("x.pas"),
                               QStringLiteral("/srv/old/a.pas"), QStringLiteral("/srv/new/a.pas"),
                               QStringLiteral("/data/x.pas"), QStringLiteral("c.pas"), QStringLiteral("10.4")};
  // Records each name the parser asks about, in order. The set stands in for the disk, so the
  // table needs no files; it holds "10.4" as well, to show that a version after -D is not taken
  // for a file even if one has that name.
  QStringList looked;
  auto exists = [&](const QString& Name) {
    looked << Name;
    return existing.contains(Name);
  };
  // Each row is a command line and its outcome. In "-dsydney -f A.pas b.pas" the switches and the
  // version ignore case, but A.pas is not in the set, so b.pas moves up to the left. In "-D22 -D
  // seattle" the later switch wins, 0 over 5. In "-D -F" the second word is a switch and not a
  // version, so it sets the mode. "-D 11" names no known version: the language stays -1 and the
  // files still count.
  struct Case {
    const char* Args;
    const char* Expected;
  } cases[] = {
      {"", "mode=0 lang=-1 left= right="},
      {"-F a.pas b.pas", "mode=1 lang=-1 left=a.pas right=b.pas"},
      {"-d:10.4 a.pas b.pas", "mode=0 lang=4 left=a.pas right=b.pas"},
      {"-D10.1", "mode=0 lang=1 left= right="},
      {"-D Tokyo", "mode=0 lang=2 left= right="},
      {"-D 10.5", "mode=0 lang=5 left= right="},
      {"-D 11 a.pas b.pas", "mode=0 lang=-1 left=a.pas right=b.pas"},
      {"-D -F", "mode=1 lang=-1 left= right="},
      {"a.pas missing.pas b.pas", "mode=0 lang=-1 left=a.pas right=b.pas"},
      {"-S -F x.pas", "mode=0 lang=-1 left=x.pas right="},
      {"/srv/old/a.pas /srv/new/a.pas", "mode=0 lang=-1 left=/srv/old/a.pas right=/srv/new/a.pas"},
      {"/data/x.pas a.pas", "mode=0 lang=-1 left=/data/x.pas right=a.pas"},
      {"-D 10.4 a.pas", "mode=0 lang=4 left=a.pas right="},  // the version is no file
      {"-dsydney -f A.pas b.pas", "mode=1 lang=4 left=b.pas right="},
      {"-D22 -D seattle", "mode=0 lang=0 left= right="},
  };
  for (const Case& c : cases) {
    // Splits at blanks, so no argument in the table can contain one; the first row becomes an
    // empty list.
    const QStringList args = QString::fromLatin1(c.Args).split(u' ', Qt::SkipEmptyParts);
    EXPECT_EQ(Describe(ParseViewerCommandLine(args, exists)).toStdString(), c.Expected) << c.Args;
  }
  // A third file is never looked at.
  looked.clear();
  // c.pas is in the set, so it would be accepted if anyone asked; the search has to stop once both
  // sides are filled.
  ParseViewerCommandLine({QStringLiteral("a.pas"), QStringLiteral("b.pas"), QStringLiteral("c.pas")}, exists);
  EXPECT_EQ(looked, (QStringList{QStringLiteral("a.pas"), QStringLiteral("b.pas")}));
}

// Three spellings lead to the same index: a name in any case, "10.n" with n as the index, and a
// whole number counted from 17, so "22" gives 22 - 17 = 5. "10" alone is index 0. "11", "23",
// "Athens" and the empty name give -1.
TEST(ViewerCommandLine, VersionNames) {
  struct Case {
    const char* Name;
    int Index;
  } cases[] = {{"Seattle", 0}, {"BERLIN", 1}, {"10", 0}, {"10.3", 3}, {"17", 0}, {"22", 5},
               {"10.5", 5},    {"11", -1},    {"23", -1}, {"", -1},    {"Athens", -1}};
  for (const Case& c : cases) EXPECT_EQ(ViewerVersionIndex(QString::fromLatin1(c.Name)), c.Index) << c.Name;
}

TEST(ViewerLanguageMode, NewestInstalledIDEOrDelphi12) {
  ClearStore();
  EXPECT_EQ(DefaultViewerLanguageMode(), dlmDelphi12Win32);
  TRegistry machine;
  machine.SetRootKey(HKEY_LOCAL_MACHINE);
  // The second argument creates the key. An empty key is enough, as only its presence is looked at
  // here.
  ASSERT_TRUE(machine.OpenKey(SBdsKey + QStringLiteral("\\21.0"), true));
  // A path without a leading backslash starts from the key that is open, so the key is closed
  // before the next one is opened from the root.
  machine.CloseKey();
  EXPECT_EQ(DefaultViewerLanguageMode(), dlmDelphi10_4Win32);
  // Made after 21.0 and yet not chosen, so the version number decides and not the order in which
  // the keys were made.
  ASSERT_TRUE(machine.OpenKey(SBdsKey + QStringLiteral("\\18.0"), true));
  machine.CloseKey();
  EXPECT_EQ(DefaultViewerLanguageMode(), dlmDelphi10_4Win32);  // the newest wins
  // This test has no fixture to tidy up after it, and keys left behind would change the language
  // mode that later tests detect.
  ClearStore();
}

// --- the program -----------------------------------------------------------------------------------

namespace {

// Runs the whole program object inside the test process. The language mode, the stored settings
// and the file history are shared by the process, so each test starts with them emptied or saved
// and puts them back at the end.
class KvTarvoProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    FSavedMode = DelphiLanguageMode.load();
    ClearStore();
    HistoryManager().Clear();
  }
  void TearDown() override {
    // The program goes first, so that whatever it writes while shutting down is wiped with the
    // rest.
    App.reset();
    HistoryManager().Clear();
    ClearStore();
    // Starting the program changes this global, so it is put back last, when no program is left to
    // set it again.
    DelphiLanguageMode.store(FSavedMode);
  }

  // The new program is built before the assignment lets go of an old one. A test that starts twice
  // must therefore call App.reset() first, or two programs would be alive at once.
  void Start(const QStringList& Arguments) { App = std::make_unique<TKvTarvoApplication>(Arguments); }
  // Belongs to App and is gone after App.reset().
  TKvTarvoForm* Form() const { return App->MainForm(); }
  // Shows the window and lets its queued command line run.
  void ShowAndSettle() {
    Form()->show();
    // The command line is queued when the window shows and runs during this wait. With fewer than
    // two usable files it opens a modal dialog, which would block here; such tests call this
    // function inside RunModal.
    QTest::qWait(50);
    QApplication::processEvents();
  }

  std::unique_ptr<TKvTarvoApplication> App;
  TDelphiLanguageMode FSavedMode{};
};

}  // namespace

// The node named Text anywhere under Root, or null.
TTreeNode* FindNode(TTreeNode* Root, const QString& Text) {
  // Looks at Root first and then goes depth first, so the first match in tree order wins. Root
  // must not be null.
  if (Root->Text() == Text) return Root;
  for (int i = 0; i < Root->Count(); ++i)
    if (TTreeNode* found = FindNode(Root->Item(i), Text)) return found;
  return nullptr;
}

// What the viewer's start-up makes and installs, by name: present or not.
QStringList LiveViewerUnits() {
  QStringList live;
  // Names are added in the order of the calls below, which lets the test compare the whole list;
  // an empty list means that nothing is installed.
  const auto note = [&](const char* Name, bool Present) {
    if (Present) live << QString::fromLatin1(Name);
  };
  note("version record", VersionResource().FileDescription() == QString::fromUtf16(SKvTarvoDescription));
  note("Pascal language", PascalLanguage != nullptr);
  note("code item model", CodeItemModel() != nullptr);
  note("diff options", DiffOptions() != nullptr);
  note("dialog answers", DialogMessagingHandler() != nullptr);
  // A clipboard object exists in either case; its type tells whether the one tied to the system is
  // installed.
  note("system clipboard", dynamic_cast<TQtClipboard*>(&Clipboard()) != nullptr);
  // The four cursors count as one entry, present only if each of them is a picture and not a
  // standard shape.
  bool cursors = true;
  for (const TCursor cursor : {crShutterLeft, crShutterRight, crShutterUp, crShutterDown})
    cursors = cursors && Screen().Cursors(cursor).shape() == Qt::BitmapCursor;
  note("shutter cursors", cursors);
  return live;
}

// Probes the shared objects while the program runs and again after it has gone, so a unit that
// fails to take itself back shows up by name.
TEST_F(KvTarvoProgramTest, StartUpRegistersItsUnitsAndShutDownTakesThemBack) {
  // Two files: once shown the window compares them instead of asking for files.
  Start({DiffFixture(QStringLiteral("Base.pas")), DiffFixture(QStringLiteral("DrawEdited.pas"))});
  EXPECT_EQ(LiveViewerUnits(), (QStringList{"version record", "Pascal language", "code item model", "diff options",
                                            "dialog answers", "system clipboard", "shutter cursors"}));
  // The shutter over its button shows the arrow of the way the tree goes.
  Form()->resize(800, 500);
  ShowAndSettle();
  TKvShutter* shutter = Form()->Shutter();
  QWidget* handle = shutter->ShutterHandle();
  ASSERT_NE(handle, nullptr);
  const QPoint centre = shutter->ButtonRect().center();
  // The move is built by hand and sent straight to the handle, so the highlight and the cursor can
  // be checked right after it. It carries the position both within the handle and on the screen.
  QMouseEvent move(QEvent::MouseMove, QPointF(centre), QPointF(handle->mapToGlobal(centre)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(handle, &move);
  EXPECT_TRUE(shutter->Highlighted());
  EXPECT_EQ(handle->cursor().shape(), Qt::BitmapCursor);
  // The tree's pane is on the left and open: the arrow points left.
  EXPECT_EQ(handle->cursor().pixmap().toImage(), Screen().Cursors(crShutterLeft).pixmap().toImage());
  // One window: the main window inside the form is no second top-level window.
  EXPECT_EQ(VisibleTopLevelWindows(), QList<QWidget*>{Form()});
  Form()->close();

  // Everything that start-up installed has to go here, since later tests run in the same process.
  App.reset();
  EXPECT_TRUE(LiveViewerUnits().isEmpty()) << LiveViewerUnits().join(", ").toStdString();
  EXPECT_FALSE(FormExShortCutFilterInstalled());
  // The units in their order: nothing reads the language mode before it is set, and the
  // shutter cursors exist before the window.
  QStringList names;
  for (const TStartupUnit& unit : KvTarvoStartupUnits()) names << QLatin1String(unit.Name);
  EXPECT_LT(names.indexOf("ParserStartup"), names.indexOf("Language mode"));
  EXPECT_LT(names.indexOf("Language mode"), names.indexOf("DiffOptsFrmEx"));
  // indexOf gives -1 for a name that is not in the list.
  EXPECT_GE(names.indexOf("KvShutters"), 0);
}

// Goes through the sources of the mode from weakest to strongest: the built-in default, the newest
// installed IDE, the stored setting and the -D switch.
TEST_F(KvTarvoProgramTest, LanguageModeFromDetectionSettingsAndSwitch) {
  Start({});
  EXPECT_EQ(Form()->LanguageModeLbl()->text(), QStringLiteral("Language: Delphi 12 Athens"));
  EXPECT_EQ(Form()->windowTitle(), QStringLiteral("Kyx Structured Difference Viewer"));
  EXPECT_EQ(QApplication::applicationDisplayName(), Form()->windowTitle());
  App.reset();

  // Only the IDE of BDS 21.0.
  ClearStore();
  {
    // The inner block closes the key before the program starts and reads the store.
    TRegistry machine;
    machine.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(machine.OpenKey(SBdsKey + QStringLiteral("\\21.0"), true));
  }
  Start({});
  EXPECT_EQ(Form()->LanguageModeLbl()->text(), QStringLiteral("Language: Delphi 10.4 Sydney"));
  // A stored mode replaces the detected one.
  DiffOptions()->SetLanguageMode(dlmDelphi10_2Win32);
  // Writes the changed mode to the store. The key of 21.0 is still there, so detection would again
  // give 10.4; finding 10.2 after the restart proves that the stored mode came later.
  Form()->SaveSettings();
  App.reset();
  Start({});
  EXPECT_EQ(DelphiLanguageMode.load(), dlmDelphi10_2Win32);
  // The D switch replaces both.
  Form()->ProcessCommandLine({QStringLiteral("-D"), QStringLiteral("Rio"), DiffFixture(QStringLiteral("Base.pas")),
                              DiffFixture(QStringLiteral("Identical.pas"))});
  // Rio is index 3, which is Delphi 10.3. The switch also works when the command line is handed to
  // a program that is already running.
  EXPECT_EQ(DelphiLanguageMode.load(), dlmDelphi10_3Win32);
  EXPECT_EQ(Form()->LanguageModeLbl()->text(), QStringLiteral("Language: Delphi 10.3 Rio"));
}

TEST_F(KvTarvoProgramTest, SettingsComeBackInTheNextStart) {
  TempDir dir;
  Start({});
  Form()->resize(700, 560);
  Form()->Difference()->SetResyncWindow(350);
  Form()->Difference()->SetIgnoreLeadBlanks(true);
  DiffOptions()->SetShowIdenticalMembers(true);
  DiffOptions()->SetSortMembersOnType(false);
  DiffViewerProperties()->SetFontSize(13);
  DiffViewerProperties()->SetShowSpaces(true);
  // Each attribute gets its own pair of colours, so a mixed-up index is noticed: attribute 1 has
  // background 0x020202 and foreground 0x102031. SetColors takes the background first.
  for (int i = 0; i < TDifferenceViewerProperties::AttributeCount(); ++i)
    DiffViewerProperties()->Attributes(i)->SetColors(TColor(0x010101 * (i + 1)), TColor(0x102030 + i), TFontStyles{fsBold});
  TStringList left;
  left.Add(QStringLiteral("/tmp/l.pas"));
  HistoryManager().SetHistory(QStringLiteral("DiffFileLeft"), left);
  // Adds to the list that GetHistory returns, without setting it again; the left side above is
  // replaced as a whole. Both ways must reach the store.
  HistoryManager().GetHistory(QStringLiteral("DiffFileRight")).Add(QStringLiteral("/tmp/r.pas"));
  // Closing saves the settings, so it has to succeed before the program is taken down.
  EXPECT_TRUE(Form()->close());
  App.reset();

  // Values changed in between do not survive: the stored ones come back.
  HistoryManager().Clear();
  // The history manager belongs to the process and not to the program. It has just been emptied,
  // so the names checked below can come only from the store.
  Start({});
  EXPECT_EQ(Form()->Difference()->ResyncWindow(), 350);
  EXPECT_TRUE(Form()->Difference()->IgnoreLeadBlanks());
  EXPECT_TRUE(DiffOptions()->ShowIdenticalMembers());
  EXPECT_FALSE(DiffOptions()->SortMembersOnType());
  EXPECT_EQ(DiffViewerProperties()->FontSize(), 13);
  EXPECT_TRUE(DiffViewerProperties()->ShowSpaces());
  for (int i = 0; i < TDifferenceViewerProperties::AttributeCount(); ++i) {
    TSynHighlighterAttributes* attribute = DiffViewerProperties()->Attributes(i);
    EXPECT_EQ(attribute->Background(), TColor(0x010101 * (i + 1))) << i;
    EXPECT_EQ(attribute->Foreground(), TColor(0x102030 + i)) << i;
    EXPECT_EQ(attribute->Style(), TFontStyles{fsBold}) << i;
  }
  EXPECT_EQ(HistoryManager().GetHistory(QStringLiteral("DiffFileLeft")).Get(0), QStringLiteral("/tmp/l.pas"));
  EXPECT_EQ(HistoryManager().GetHistory(QStringLiteral("DiffFileRight")).Get(0), QStringLiteral("/tmp/r.pas"));
  // The size is back as soon as the form is made, before it is shown.
  EXPECT_EQ(Form()->size(), QSize(700, 560));
  App.reset();

  // A bare store gives the defaults.
  ClearStore();
  Start({});
  // The defaults differ from the values stored above, 100 against 350 here, so the earlier checks
  // could not have passed on defaults.
  EXPECT_EQ(Form()->Difference()->ResyncWindow(), 100);
  EXPECT_FALSE(DiffOptions()->ShowIdenticalMembers());
  EXPECT_FALSE(Form()->Shutter()->IsClosed());
}

// Follows one tree width over three starts: saved while open, saved while the shutter is closed,
// and shown again when it opens.
TEST_F(KvTarvoProgramTest, TreeWidthAndShutterComeBack) {
  const QStringList files{DiffFixture(QStringLiteral("Base.pas")), DiffFixture(QStringLiteral("Identical.pas"))};
  Start(files);
  ShowAndSettle();
  Form()->Shutter()->setSizes({310, Form()->Shutter()->width() - 310});
  QApplication::processEvents();
  // Makes sure that the layout really took 310 before it is saved, as the later checks compare
  // with that number.
  ASSERT_EQ(Form()->TreeView()->width(), 310);
  Form()->close();
  App.reset();

  Start(files);
  ShowAndSettle();
  EXPECT_EQ(Form()->TreeView()->width(), 310);
  EXPECT_FALSE(Form()->Shutter()->IsClosed());
  // A closed pane has no width to measure, so the store has to hold the open width as well as the
  // closed state. Opening the shutter in the next start checks both.
  Form()->Shutter()->SetIsClosed(true);
  Form()->close();
  App.reset();

  Start(files);
  ShowAndSettle();
  EXPECT_TRUE(Form()->Shutter()->IsClosed());
  Form()->Shutter()->SetIsClosed(false);
  QApplication::processEvents();
  EXPECT_EQ(Form()->TreeView()->width(), 310) << "the width kept while closed";
}

// The file names above the two sides are elided: a long path leaves the tree the width the
// user gave it, also when the window starts with it.
TEST_F(KvTarvoProgramTest, ALongFileNameLeavesTheTreeItsWidth) {
  TempDir dir;
  // Each folder adds 60 characters, 240 in all, spread over four nested folders so that no single
  // name becomes too long for the file system.
  const QString folder = QStringLiteral("a-folder-whose-name-is-wider-than-the-panel-beside-the-tree/").repeated(4);
  QStringList files;
  for (const QString& name : {QStringLiteral("Base.pas"), QStringLiteral("Identical.pas")}) {
    QFile fixture(DiffFixture(name));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    // Copies of the fixtures under the long path, so that the contents still compare as usual.
    files << dir.Write(folder + name, fixture.readAll());
  }
  // The first round sets the width by hand while the long names are shown. The second round only
  // reads it back, which covers a window that has the long names from the start.
  for (int start = 0; start < 2; ++start) {
    Start(files);
    ShowAndSettle();
    if (start == 0) {
      Form()->Shutter()->setSizes({310, Form()->Shutter()->width() - 310});
      QApplication::processEvents();
    }
    EXPECT_EQ(Form()->TreeView()->width(), 310) << "start " << start;
    Form()->close();
    App.reset();
  }
}

TEST_F(KvTarvoProgramTest, AMaximisedWindowKeepsItsEarlierPlacement) {
  Start({});
  // This size is saved by a window that was never shown; it is the earlier placement that the
  // maximised window must not overwrite.
  Form()->resize(800, 500);
  Form()->close();
  App.reset();
  // Two files are given because the window is shown this time; without them it would stop in the
  // dialog that asks for files.
  Start({DiffFixture(QStringLiteral("Base.pas")), DiffFixture(QStringLiteral("Identical.pas"))});
  EXPECT_EQ(Form()->size(), QSize(800, 500));
  // Maximised (as large as the screen's work area), then closed.
  Form()->showMaximized();
  QApplication::processEvents();
  // windowState is a set of flags, so the bit is tested and not the whole value.
  EXPECT_TRUE(Form()->windowState() & Qt::WindowMaximized);
  Form()->close();
  App.reset();
  Start({});
  // The size from before maximising, not the size of the screen.
  EXPECT_EQ(Form()->size(), QSize(800, 500));
}

TEST_F(KvTarvoProgramTest, DroppedFilesGoByWhereTheyFell) {
  TempDir dir;
  const QString a = dir.Write(QStringLiteral("a.pas"), "unit a;\ninterface\nimplementation\nend.\n");
  const QString b = dir.Write(QStringLiteral("b.pas"), "unit b;\ninterface\nimplementation\nend.\n");
  const QString c = dir.Write(QStringLiteral("c.pas"), "unit c;\ninterface\nimplementation\nend.\n");
  // Starts with a and c, so the first drop below visibly changes the right side from c to b.
  Start({a, c});
  Form()->resize(943, 593);
  ShowAndSettle();
  // DropFiles expects a position in the form's coordinates, so the centre of each widget is mapped
  // to the form first.
  auto centre = [&](QWidget* W) { return W->mapTo(Form(), W->rect().center()); };
  // Elsewhere (the tree): the first two files.
  Form()->DropFiles({a, b}, centre(Form()->TreeView()));
  EXPECT_EQ(Form()->LeftFileName(), a);
  EXPECT_EQ(Form()->RightFileName(), b);
  EXPECT_EQ(Form()->TreeView()->topLevelItemCount(), 1) << "refreshed";
  // Over the right pane: the right file.
  Form()->DropFiles({c}, centre(Form()->RightViewer()));
  EXPECT_EQ(Form()->LeftFileName(), a);
  EXPECT_EQ(Form()->RightFileName(), c);
  // Over the left pane: the left file, in the current mode.
  Form()->SetMode(vmFile);
  // Two names over one pane: the first one, b, becomes the left file, and a is not used. The right
  // side keeps c.
  Form()->DropFiles({b, a}, centre(Form()->LeftViewer()));
  EXPECT_EQ(Form()->LeftFileName(), b);
  EXPECT_EQ(Form()->RightFileName(), c);
  EXPECT_EQ(Form()->Mode(), vmFile);
  EXPECT_FALSE(Form()->DiffStarts().Count() == 0);
  // No file: nothing.
  Form()->DropFiles({}, centre(Form()->TreeView()));
  EXPECT_EQ(Form()->LeftFileName(), b);

  // Through the window's drop handling: the panes leave drops to the window.
  EXPECT_FALSE(Form()->RightViewer()->viewport()->acceptDrops());
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(a)});
  QDropEvent event(QPointF(centre(Form()->RightViewer())), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // A new event counts as accepted, so it is cleared first; the check below then proves that the
  // window took it.
  event.ignore();
  // QWidget hides event() from outside, while QObject declares it public. The call is virtual, so
  // it still reaches the form's own handling.
  static_cast<QObject*>(Form())->event(&event);
  EXPECT_TRUE(event.isAccepted());
  EXPECT_EQ(Form()->LeftFileName(), b);
  EXPECT_EQ(Form()->RightFileName(), a);
}

// Names that stand for no regular file are never read: on the command line they are passed
// over like missing files, dropped they are refused with a message.
TEST_F(KvTarvoProgramTest, NamesThatAreNoRegularFilesAreNeverRead) {
  TempDir dir;
  const QString fifo = dir.File(QStringLiteral("fifo.pas"));
  ASSERT_TRUE(MakeFifo(fifo));
  // Set up before the program starts, so that it covers the whole run.
  const TFifoWatch watch({fifo});
  const QString base = DiffFixture(QStringLiteral("Base.pas"));
  // Two names that are no regular files stand before the good one, which therefore moves up to the
  // left side. The right side stays empty and the program has to ask for it.
  Start({fifo, QStringLiteral("/dev/null"), base});
  bool ran = RunModal([&] { ShowAndSettle(); },
                      [&](QWidget* Dialog) {
                        auto* dialog = qobject_cast<TCustomDiffForm*>(Dialog);
                        ASSERT_NE(dialog, nullptr);
                        EXPECT_EQ(dialog->FileLeft(), base);
                        EXPECT_TRUE(dialog->FileRight().isEmpty());
                        dialog->CancelBtn()->click();
                      });
  EXPECT_TRUE(ran);

  // Dropped: the comparison fails with the message, which the window shows.
  const QPoint tree = Form()->TreeView()->mapTo(Form(), QPoint(5, 5));
  // The first pair is refused at its left name, the second at its right one, so both sides of the
  // comparison are tried.
  for (const QStringList& files : {QStringList{fifo, QStringLiteral("/dev/null")},
                                   QStringList{base, QStringLiteral("/dev/null")}}) {
    SCOPED_TRACE(files.join(u' ').toStdString());
    try {
      // Called directly, so the error arrives here and not in the window's message.
      Form()->DropFiles(files, tree);
      ADD_FAILURE() << "no error";
    } catch (const EFileStreamError& E) {
      // The message names the first unsuitable file: the FIFO in the first pair, /dev/null in the
      // second, where the left file is good.
      const QString refused = files[0] == base ? files[1] : files[0];
      EXPECT_EQ(E.Message(), QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(refused));
    }
  }
  EXPECT_EQ(Form()->TreeView()->topLevelItemCount(), 0);
  EXPECT_FALSE(watch.ReaderSeen()) << "the FIFO was opened for reading";
  // It is still a FIFO, so nothing replaced it with a regular file of the same name.
  EXPECT_EQ(KindOf(fifo), TFileKind::Fifo);
}

// The program itself, started with a FIFO and with /dev/zero: its window comes up and waits
// for the user within seconds (its main thread idles in the event loop) without ever having
// the FIFO or the device open.
TEST(KvTarvoProgram, StartsWithoutReadingAFifoOrADevice) {
  TempDir dir;
  const QString fifo = dir.File(QStringLiteral("fifo.pas"));
  ASSERT_TRUE(MakeFifo(fifo));
  const QString base = DiffFixture(QStringLiteral("Base.pas"));
  // Covers two unsuitable names, one before a good file, and one after a good file in file mode.
  const QList<QStringList> commandLines = {
      {fifo, QStringLiteral("/dev/zero")}, {QStringLiteral("/dev/zero"), base}, {QStringLiteral("-F"), base, fifo}};
  for (const QStringList& args : commandLines) {
    SCOPED_TRACE(args.join(u' ').toStdString());
    QProcess process;
    StartProgramIn(process, dir, QString::fromUtf8(test::paths::TarvoExe), args, {QStringLiteral("QT_QPA_PLATFORM=offscreen")});
    ASSERT_TRUE(process.waitForStarted(10000));
    const qint64 pid = process.processId();
    QElapsedTimer clock;
    clock.start();
    // Invalid while the program is busy. It starts at the first idle look and is dropped at the
    // next busy one, so a pause while loading does not count as being ready.
    QElapsedTimer idle;  // since when the program has idled without a break
    QString fault;
    // Looks every 20 ms and ends on a fault or after one full second of idling. If the program
    // idles from 3.0 s, works at 3.4 s and idles again from 3.5 s, the loop ends at about 4.5 s.
    // Faults are tested before idling, so a program that rests with the FIFO open still fails.
    while (fault.isEmpty()) {
      // A program that waits for a writer is stuck inside the open call and has no open file to
      // list yet. That is why the waiting reader is looked for separately below.
      const QStringList open = OpenFilesOf(pid);
      if (open.contains(fifo) || open.contains(QStringLiteral("/dev/zero")))
        fault = QStringLiteral("it opened ") + open.join(u' ');
      else if (ReleaseFifoReader(fifo))
        fault = QStringLiteral("it waited for the FIFO");
      else if (process.state() != QProcess::Running)
        fault = QStringLiteral("it ended: ") + QString::fromUtf8(process.readAllStandardError());
      else if (!IdlesInEventLoop(pid))
        idle.invalidate();
      else if (!idle.isValid())
        idle.start();
      else if (idle.elapsed() >= 1000)
        break;  // up and waiting for the user
      // A program that never comes to rest ends the loop here as a fault, so the test cannot hang.
      if (clock.elapsed() > 30000) fault = QStringLiteral("it did not come to rest within 30 s");
      QThread::msleep(20);
    }
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
    // The program waits for its user and would not end by itself, so it is killed whether the
    // checks passed or not.
    process.kill();
    process.waitForFinished(10000);
  }
  EXPECT_EQ(KindOf(fifo), TFileKind::Fifo);
}

TEST_F(KvTarvoProgramTest, TwoFilesOnTheCommandLineAreComparedOnceShown) {
  Start({DiffFixture(QStringLiteral("Base.pas")), DiffFixture(QStringLiteral("DrawEdited.pas"))});
  // The files were handed over at the start, but they are compared only once the window has been
  // shown.
  EXPECT_EQ(Form()->TreeView()->topLevelItemCount(), 0) << "nothing before the window shows";
  ShowAndSettle();
  ASSERT_EQ(Form()->TreeView()->topLevelItemCount(), 1);
  EXPECT_EQ(Form()->Mode(), vmStructured);
  TTreeNode* module = static_cast<TTreeNode*>(Form()->TreeView()->topLevelItem(0));
  // Looks for the method exactly three levels below the module. The outer loops stop as soon as
  // draw is set; a match at another depth is not found.
  TTreeNode* draw = nullptr;
  for (int i = 0; i < module->Count() && !draw; ++i)
    for (int j = 0; j < module->Item(i)->Count() && !draw; ++j)
      for (int k = 0; k < module->Item(i)->Item(j)->Count(); ++k)
        if (module->Item(i)->Item(j)->Item(k)->Text() == QStringLiteral("Draw")) draw = module->Item(i)->Item(j)->Item(k);
  ASSERT_NE(draw, nullptr);
  // Clears the selection first, so that selecting the node is a real change and fills the panes.
  Form()->TreeView()->clearSelection();
  Form()->TreeView()->SetSelected(draw);
  EXPECT_FALSE(Form()->DiffStarts().Count() == 0);
  SaveScreenshot(Form()->MainWindow(), QStringLiteral("TDifferenceForm-command-line"));
}

TEST_F(KvTarvoProgramTest, AMouseClickOnANodeShowsItInThePanes) {
  Start({DiffFixture(QStringLiteral("Base.pas")), DiffFixture(QStringLiteral("DrawEdited.pas"))});
  Form()->resize(900, 600);
  ShowAndSettle();
  ASSERT_EQ(Form()->TreeView()->topLevelItemCount(), 1);
  TTreeNode* module = static_cast<TTreeNode*>(Form()->TreeView()->topLevelItem(0));
  TTreeNode* draw = FindNode(module, QStringLiteral("Draw"));
  ASSERT_NE(draw, nullptr);
  // The whole module first, by the keyboard's way.
  Form()->TreeView()->SetSelected(module);
  // The module's text must contain "unit ", otherwise its absence after the click would prove
  // nothing.
  const QString moduleText = Form()->LeftViewer()->toPlainText();
  ASSERT_TRUE(moduleText.contains(QStringLiteral("unit "))) << moduleText.left(200).toStdString();
  // Then a click on the method's node: both panes show the method alone.
  Form()->TreeView()->scrollToItem(draw);
  const QRect rect = Form()->TreeView()->visualItemRect(draw);
  ASSERT_TRUE(rect.isValid());
  // The rectangle is in viewport coordinates, so the click goes to the viewport and not to the
  // tree itself.
  QTest::mouseClick(Form()->TreeView()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  QApplication::processEvents();
  EXPECT_EQ(Form()->TreeView()->Selected(), draw);
  for (TKvDifferenceViewer* pane : {Form()->LeftViewer(), Form()->RightViewer()}) {
    const QString text = pane->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("TShape.Draw"))) << text.left(200).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("unit "))) << text.left(200).toStdString();
  }
  SaveScreenshot(Form(), QStringLiteral("TDifferenceForm-clicked-node"));
}

// Escape, pressed where the focus is, closes each of the viewer's dialogs with Cancel.
TEST_F(KvTarvoProgramTest, EscapeClosesEveryDialogWithCancel) {
  Start({DiffFixture(QStringLiteral("Base.pas")), DiffFixture(QStringLiteral("DrawEdited.pas"))});
  Form()->resize(900, 600);
  ShowAndSettle();
  ASSERT_EQ(Form()->TreeView()->topLevelItemCount(), 1);
  // Object names of the window's actions; each of them opens a modal dialog when triggered.
  const char* const actions[] = {"actOpen", "actOptions", "actAbout"};
  for (const char* name : actions) {
    SCOPED_TRACE(name);
    auto* action = Form()->findChild<QAction*>(QLatin1String(name));
    ASSERT_NE(action, nullptr);
    // Starts at a value that is not mrCancel, so a dialog that was never reached cannot pass.
    int result = -1;
    bool closed = false;
    const bool driven = RunModal([&] { action->trigger(); },
                                 [&](QWidget* Dialog) {
                                   QWidget* focus = QApplication::focusWidget();
                                   // Sends the key to the widget with the focus if it lies in this
                                   // dialog, so a field that swallows Escape is noticed. Without
                                   // such a widget the dialog itself gets the key.
                                   QTest::keyClick(focus && focus->window() == Dialog ? focus : Dialog, Qt::Key_Escape);
                                   closed = !Dialog->isVisible();
                                   // Read inside the callback, while the dialog object still
                                   // exists.
                                   result = static_cast<QDialog*>(Dialog)->result();
                                 });
    EXPECT_TRUE(driven);
    EXPECT_TRUE(closed);
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(Form()->TreeView()->topLevelItemCount(), 1) << "nothing changed";
  }
}

TEST_F(KvTarvoProgramTest, FileSwitchComparesTheFilesAsText) {
  Start({QStringLiteral("-F"), DiffFixture(QStringLiteral("Base.pas")), DiffFixture(QStringLiteral("DrawEdited.pas"))});
  ShowAndSettle();
  EXPECT_EQ(Form()->Mode(), vmFile);
  // The files are Pascal sources, but in file mode they are compared as plain text and the label
  // says so.
  EXPECT_EQ(Form()->LanguageModeLbl()->text(), QStringLiteral("Language: Plain text"));
  EXPECT_FALSE(Form()->DiffStarts().Count() == 0);
}

TEST_F(KvTarvoProgramTest, NoArgumentsAskForTheFiles) {
  Start({});
  // The dialog opens while the window settles, so showing the window is the action that RunModal
  // drives. Cancelling the dialog lets it return.
  bool ran = RunModal([&] { ShowAndSettle(); },
                      [&](QWidget* Dialog) {
                        auto* dialog = qobject_cast<TCustomDiffForm*>(Dialog);
                        ASSERT_NE(dialog, nullptr);
                        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Difference for Files"));
                        EXPECT_EQ(dialog->Mode(), vmStructured);
                        EXPECT_EQ(dialog->ModeCombo()->currentText(), QStringLiteral("Structured Difference"));
                        EXPECT_TRUE(dialog->FileLeft().isEmpty());
                        EXPECT_TRUE(dialog->FileRight().isEmpty());
                        dialog->CancelBtn()->click();
                      },
                      QStringLiteral("TCustomDiffForm-no-arguments"));
  EXPECT_TRUE(ran);
  EXPECT_EQ(EnvOptionsRegistry().FormData().Caption, QStringLiteral("Properties"));
  // Closing writes the settings.
  Form()->close();
  // SetUp emptied the store, so the keys found here were written by this run.
  TRegistry user;
  EXPECT_TRUE(user.KeyExists(ViewerRegistryRoot() + QStringLiteral("\\Options")));
  EXPECT_TRUE(user.KeyExists(ViewerRegistryRoot() + QStringLiteral("\\Forms")));
  EXPECT_TRUE(user.KeyExists(ViewerRegistryRoot() + QStringLiteral("\\Viewer")));
}

TEST_F(KvTarvoProgramTest, OneFileOpensTheDialogWithItOnTheLeft) {
  const QString base = DiffFixture(QStringLiteral("Base.pas"));
  // The second name does not exist and is passed over, which leaves one file: enough to fill the
  // left side of the dialog but not to compare.
  Start({QStringLiteral("-S"), QStringLiteral("-F"), base, DiffFixture(QStringLiteral("missing.pas"))});
  bool ran = RunModal([&] { ShowAndSettle(); },
                      [&](QWidget* Dialog) {
                        auto* dialog = qobject_cast<TCustomDiffForm*>(Dialog);
                        ASSERT_NE(dialog, nullptr);
                        EXPECT_EQ(dialog->Mode(), vmStructured);  // S wins
                        EXPECT_EQ(dialog->FileLeft(), base);
                        EXPECT_TRUE(dialog->FileRight().isEmpty());
                        dialog->CancelBtn()->click();
                      });
  EXPECT_TRUE(ran);
  // Cancelling leaves the window open and empty; the single file is not loaded on its own.
  EXPECT_EQ(Form()->TreeView()->topLevelItemCount(), 0);
}
