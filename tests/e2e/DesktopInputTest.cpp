// The add-in in kyx-host's window as a desktop user works it, with real keys and clicks: a docked
// frame's shortcut while it has the focus, tool windows closed and opened again (and restored
// with the desktop), a search result shown in its window, the method dialog's parameter list, its
// type edit and its presets button, the member list's pop-up, and the code snippets page.
#include "e2e/AddinTestSupport.h"
#include "KyxHostWindow.h"

#include "Platform/ToolsAPI/Host/HostDockForms.h"
#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/ToolsAPI/Host/ToolsAPIHost.h"
#include "Platform/Windows/Registry.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace kyx::test::desktopinput {
namespace {

using namespace kyx::ota;
using namespace kyx::ota::host;
using kyx::kyxhost::TKyxHostWindow;

const QString ProductRoot = QStringLiteral("\\Software\\Torvel Software\\Kyx\\15.0");

// A class with two methods and a generic class.
const QByteArray ShapesUnit =
    "unit Shapes;\r\n\r\ninterface\r\n\r\nuses\r\n  Classes;\r\n\r\ntype\r\n  TShape = class\r\n  public\r\n"
    "    procedure Describe(Lines: TStrings);\r\n    function Area: Integer;\r\n  end;\r\n\r\n"
    "  TBox<T> = class\r\n  private\r\n    FItem: T;\r\n  public\r\n    procedure Put(Value: T);\r\n  end;\r\n\r\n"
    "implementation\r\n\r\nprocedure TShape.Describe(Lines: TStrings);\r\nbegin\r\n  Lines.Add('Shape');\r\nend;\r\n\r\n"
    "function TShape.Area: Integer;\r\nbegin\r\n  Result := 0;\r\nend;\r\n\r\nprocedure TBox<T>.Put(Value: T);\r\nbegin\r\n"
    "  FItem := Value;\r\nend;\r\n\r\nend.\r\n";

class DesktopInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseUserFoldersIn(Dir);
    {
      TRegistry Registry;
      ASSERT_TRUE(Registry.OpenKey(ProductRoot + QStringLiteral("\\Options"), true));
      Registry.WriteString(QStringLiteral("GeneralSyncDelay"), QStringLiteral("10"));
      Registry.WriteString(QStringLiteral("ModifiedSyncDelay"), QStringLiteral("10"));
      Registry.WriteString(QStringLiteral("EntityTrackInterval"), QStringLiteral("10"));
    }
    Window = std::make_unique<TKyxHostWindow>(Host, /*Interactive=*/false);
    Window->SetDesktopFileName(Dir.File(QStringLiteral("config/kyx-host.dst")));
    Window->MainWindow()->resize(1280, 800);
    Window->MainWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window->MainWindow()));
    ASSERT_TRUE(Window->LoadAddin(AddinModuleFile())) << Window->LastError().toStdString();
    PumpUntil([&] { return !KyxMessages().isEmpty(); });
  }
  void TearDown() override {
    EXPECT_TRUE(Window->UnloadAddin()) << Window->LastError().toStdString();
    EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(u'\n').toStdString();
    PumpFor(50);
    Window.reset();
    Host.ShutDown();
  }
  QStringList KyxMessages() const {
    QStringList Result;
    for (const TToolMessage& Message : Host.Messages())
      if (Message.Group == QStringLiteral("Kyx")) Result << Message.Text;
    return Result;
  }
  bool PopupHandlerPlaced() const {
    for (const QObject* Child : Host.Ui().EditWindow()->findChildren<QObject*>())
      if (QLatin1String(Child->metaObject()->className()).endsWith(QLatin1String("TEditorPopupMenuHandler")) ||
          Child->objectName().contains(QStringLiteral("TEditorPopupMenuHandler")))
        return true;
    return false;
  }
  // Opens Shapes.pas with the cursor at Pos.
  std::shared_ptr<IOTAEditBuffer> OpenShapes(const TOTAEditPos& Pos) {
    EXPECT_TRUE(Window->OpenFile(Dir.Write(QStringLiteral("src/Shapes.pas"), ShapesUnit))) << Window->LastError().toStdString();
    auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
    EXPECT_TRUE(PumpUntil([&] { return PopupHandlerPlaced(); }));
    Buffer->TopView()->SetCursorPos(Pos);
    PumpFor(200);
    return Buffer;
  }
  QByteArray Bytes(const std::shared_ptr<IOTAEditBuffer>& Buffer) const { return QByteArray::fromStdString(Host.BufferBytes(Buffer)); }
  // Runs the add-in's IDE action Name; False when there is none or it stays disabled.
  bool Run(const QString& Name) {
    QAction* Action = Host.Ui().FindAction(Name);
    if (Action == nullptr || !PumpUntil([&] { return Action->isEnabled(); })) return false;
    Action->trigger();
    return true;
  }
  // The dock form of Identifier once it shows as a tab of the tool windows' host.
  THostDockForm* DockedForm(const QString& Identifier) {
    THostDockForm* Form = nullptr;
    PumpUntil([&] {
      Form = Host.Ui().DockForm(Identifier);
      return Form != nullptr && Form->isVisible() && TabHostOf(Form) != nullptr;
    });
    return Form != nullptr && Form->isVisible() ? Form : nullptr;
  }
  static THostTabDockHost* TabHostOf(QWidget* Form) {
    return qobject_cast<THostTabDockHost*>(FindIDEParent(Form, QStringLiteral("TTabDockHostForm")));
  }
  THostDockForm* ShowExplorer() {
    for (QMenu* Menu : Window->MainWindow()->findChildren<QMenu*>())
      for (QAction* A : Menu->actions())
        if (A->objectName() == u"KyxShowExplorerItem" && A->menu() == nullptr) {
          A->trigger();
          return DockedForm(QStringLiteral("KyxQuillion"));
        }
    return nullptr;
  }

  TempDir Dir;
  TToolsAPIHost Host;
  std::unique_ptr<TKyxHostWindow> Window;
};

// Ctrl+S in the live documentation pane commits the text typed there; the host's File, Save
// (Ctrl+S as well) does not run, and the file on disk stays as it was.
TEST_F(DesktopInputTest, CtrlSInTheLiveDocumentationPaneCommitsItsText) {
  const auto Buffer = OpenShapes({5, 26});  // in Describe's body
  ASSERT_TRUE(Run(QStringLiteral("KyxLiveDocAction")));
  THostDockForm* Form = DockedForm(QStringLiteral("KyxLiveDoc"));
  ASSERT_NE(Form, nullptr);
  auto* EntityLbl = Form->findChild<QLabel*>(QStringLiteral("EntityLbl"));
  ASSERT_NE(EntityLbl, nullptr);
  QWidget* Memo = Form->findChild<QWidget*>(QStringLiteral("DocMemo"));
  ASSERT_NE(Memo, nullptr);
  QWidget* Typed = Memo;
  if (auto* Area = qobject_cast<QAbstractScrollArea*>(Memo)) Typed = Area->viewport();
  // A click in the pane brings the unit's parse up to date; a step of the cursor in the editor
  // then reports the member there, which the pane opens for typing.
  QTest::mouseClick(Typed, Qt::LeftButton);
  PumpFor(300);
  Host.Ui().FocusEditor();
  PumpFor(50);
  QTest::keyClick(Host.Ui().EditWindow()->EditControl(), Qt::Key_Down);
  PumpFor(100);
  QTest::keyClick(Host.Ui().EditWindow()->EditControl(), Qt::Key_Up);
  const bool Open = PumpUntil([&] { return !Memo->property("readOnly").toBool(); });
  SaveScreenshot(Window->MainWindow(), QStringLiteral("kyx-host-live-documentation"));
  ASSERT_TRUE(Open) << "caption " << EntityLbl->text().toStdString();
  QTest::mouseClick(Typed, Qt::LeftButton);
  PumpFor(100);
  ASSERT_TRUE(Memo == QApplication::focusWidget() || Memo->isAncestorOf(QApplication::focusWidget()));
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Writes the shape's description."));
  PumpFor(50);
  const QByteArray OnDisk = Dir.Read(QStringLiteral("src/Shapes.pas"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
  PumpFor(300);
  EXPECT_TRUE(Bytes(Buffer).contains("Writes the shape's description.")) << Bytes(Buffer).toStdString();
  EXPECT_EQ(Dir.Read(QStringLiteral("src/Shapes.pas")), OnDisk) << "File, Save ran";
  // In the editor Ctrl+S is the host's File, Save again.
  Host.Ui().FocusEditor();
  PumpFor(50);
  QTest::keyClick(Host.Ui().EditWindow()->EditControl(), Qt::Key_S, Qt::ControlModifier);
  PumpFor(50);
  EXPECT_TRUE(Dir.Read(QStringLiteral("src/Shapes.pas")).contains("Writes the shape's description."));
}

// "Edit Documentation Templates" of the live documentation window opens the template editor.
TEST_F(DesktopInputTest, EditDocumentationTemplatesIsEnabledInTheLiveDocumentationWindow) {
  OpenShapes({10, 11});
  ASSERT_TRUE(Run(QStringLiteral("KyxLiveDocAction")));
  THostDockForm* Form = DockedForm(QStringLiteral("KyxLiveDoc"));
  ASSERT_NE(Form, nullptr);
  QAction* Templates = nullptr;
  for (QAction* Action : Form->findChildren<QAction*>())
    if (Action->objectName() == QStringLiteral("DocTemplatesAction")) Templates = Action;
  ASSERT_NE(Templates, nullptr);
  PumpFor(200);
  ASSERT_TRUE(Templates->isEnabled());
  QString Caption;
  EXPECT_TRUE(RunModal([&] { Templates->trigger(); },
                       [&](QWidget* Dialog) {
                         Caption = Dialog->windowTitle();
                         Dialog->close();
                       }));
  EXPECT_FALSE(Caption.isEmpty());
}

// A tool window closed with its tab's button and opened again from the View menu follows what
// the editor did meanwhile: the explorer's location panel names the member at the cursor.
TEST_F(DesktopInputTest, TheExplorerClosedAndOpenedAgainShowsTheMemberAtTheCursor) {
  const auto Buffer = OpenShapes({10, 11});  // Describe
  THostDockForm* Form = ShowExplorer();
  ASSERT_NE(Form, nullptr);
  auto* Location = Form->findChild<QLabel*>(QStringLiteral("LocationLbl"));
  ASSERT_NE(Location, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Location->text().contains(QStringLiteral("Describe")); })) << Location->text().toStdString();
  // Closed with its tab's close button.
  THostTabDockHost* Tabs = TabHostOf(Form);
  ASSERT_NE(Tabs, nullptr);
  QTabBar* Bar = Tabs->Tabs()->tabBar();
  const int Index = Tabs->Tabs()->indexOf(Form);
  QWidget* Close = Bar->tabButton(Index, QTabBar::RightSide) ? Bar->tabButton(Index, QTabBar::RightSide) : Bar->tabButton(Index, QTabBar::LeftSide);
  ASSERT_NE(Close, nullptr);
  QTest::mouseClick(Close, Qt::LeftButton);
  PumpFor(100);
  ASSERT_FALSE(Window->ToolWindowOpen(QStringLiteral("KyxQuillion")));
  // Meanwhile the cursor goes to Area.
  Host.Ui().FocusEditor();
  Buffer->TopView()->SetCursorPos({14, 12});
  QTest::keyClick(Host.Ui().EditWindow()->EditControl(), Qt::Key_Right);
  PumpFor(300);
  // The View menu's entry brings it back: the panel names Area.
  QMenu* View = static_cast<THostMainWindow*>(Window->MainWindow())->TopMenu(QStringLiteral("ViewsMenu"));
  auto* ToolWindows = View->findChild<QMenu*>(QStringLiteral("ViewToolWindowsMenu"));
  ASSERT_NE(ToolWindows, nullptr);
  Q_EMIT ToolWindows->aboutToShow();
  QAction* Entry = nullptr;
  for (QAction* Item : ToolWindows->actions())
    if (Item->objectName() == QStringLiteral("ViewToolWindow_KyxQuillion")) Entry = Item;
  ASSERT_NE(Entry, nullptr);
  EXPECT_FALSE(Entry->isChecked());
  Entry->trigger();
  Form = DockedForm(QStringLiteral("KyxQuillion"));
  ASSERT_NE(Form, nullptr);
  Location = Form->findChild<QLabel*>(QStringLiteral("LocationLbl"));
  ASSERT_NE(Location, nullptr);
  EXPECT_TRUE(PumpUntil([&] { return Location->text().contains(QStringLiteral("Area")); }, 3000)) << Location->text().toStdString();
}

// "Search in File" on the editor's identifier shows the source indexer's tab, which holds the
// result, in front of the explorer.
TEST_F(DesktopInputTest, SearchInFileBringsTheIndexerTabToTheFront) {
  OpenShapes({28, 24});  // on "Lines" in Describe's body
  ASSERT_TRUE(Run(QStringLiteral("KyxSourceIndexerAction")));
  THostDockForm* Indexer = DockedForm(QStringLiteral("KyxSourceIndexerView"));
  ASSERT_NE(Indexer, nullptr);
  THostDockForm* Explorer = ShowExplorer();
  ASSERT_NE(Explorer, nullptr);
  THostTabDockHost* Tabs = TabHostOf(Explorer);
  ASSERT_EQ(Tabs, TabHostOf(Indexer));
  ASSERT_EQ(Tabs->CurrentClient(), Explorer);
  Host.Ui().FocusEditor();
  PumpFor(100);
  ASSERT_TRUE(Run(QStringLiteral("KyxFindInFileAction")));
  PumpFor(300);
  EXPECT_EQ(Tabs->CurrentClient(), Indexer);
  EXPECT_TRUE(Indexer->isVisible());
}

// The method dialog of the generic class: a second "+" selects the new parameter's made-up name
// (typing replaces it), the result type T typed there is kept, and the presets button's arrow
// opens the presets menu.
TEST_F(DesktopInputTest, TheMethodDialogsPlusTypeEditAndPresetsArrowTakeInputAsTyped) {
  OpenShapes({11, 19});  // in TBox<T>, on Put
  Host.Ui().FocusEditor();
  PumpFor(100);
  QWidget* Editor = Host.Ui().EditWindow()->EditControl();
  ASSERT_TRUE(PumpUntil([&] {
    QAction* Add = Host.Ui().FindAction(QStringLiteral("KyxAddMethodAction"));
    return Add != nullptr && Add->isEnabled();
  }));
  QString Names;
  QString TypeText;
  bool PresetsShown = false;
  const bool Opened = RunModal(
      [&] { QTest::keyClick(Editor, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier); },
      [&](QWidget* Dialog) {
        const auto Done = qScopeGuard([&] { qobject_cast<QDialog*>(Dialog)->reject(); });
        QWidget* Wizard = Dialog->findChild<QWidget*>(QStringLiteral("WizardFrame"));
        ASSERT_NE(Wizard, nullptr);
        if (!Wizard->isVisible())
          if (auto* Toggle = Dialog->findChild<QAbstractButton*>(QStringLiteral("ToggleWizardBtn"))) QTest::mouseClick(Toggle, Qt::LeftButton);
        ASSERT_TRUE(PumpUntil([&] { return Wizard->isVisible(); }, 1000)) << "the parameter wizard is hidden";
        auto* Bar = Wizard->findChild<QToolBar*>(QStringLiteral("TBToolbar"));
        ASSERT_NE(Bar, nullptr);
        QWidget* Plus = nullptr;
        for (QAction* Action : Bar->actions())
          if (Action->objectName() == QStringLiteral("AddAction")) Plus = Bar->widgetForAction(Action);
        ASSERT_NE(Plus, nullptr);
        auto* Name = Wizard->findChild<QLineEdit*>(QStringLiteral("ParamDropDownEdit"));
        ASSERT_NE(Name, nullptr);
        QTest::mouseClick(Plus, Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("First"));
        QTest::mouseClick(Plus, Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), Name);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Second"));
        Names = Name->text();
        // The result type: T, the class's type parameter, stays T.
        auto* Type = Dialog->findChild<QLineEdit*>(QStringLiteral("TypeSelector"));
        ASSERT_NE(Type, nullptr);
        QTest::mouseClick(Type, Qt::LeftButton);
        Type->selectAll();
        QTest::keyClicks(Type, QStringLiteral("T"));
        QTest::keyClick(Type, Qt::Key_Tab);
        TypeText = Type->text();
        // The presets button's arrow.
        auto* Presets = Dialog->findChild<QToolButton*>(QStringLiteral("PresetsBtn"));
        ASSERT_NE(Presets, nullptr);
        QStyleOptionToolButton Option;
        Option.initFrom(Presets);
        Option.features = QStyleOptionToolButton::MenuButtonPopup;
        Option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
        const QRect Arrow = Presets->style()->subControlRect(QStyle::CC_ToolButton, &Option, QStyle::SC_ToolButtonMenu, Presets);
        ASSERT_TRUE(Arrow.isValid());
        QTimer Closer;
        QObject::connect(&Closer, &QTimer::timeout, [&] {
          if (QWidget* Popup = QApplication::activePopupWidget(); Popup && Popup->objectName() == u"DialogPresetsPopup") {
            PresetsShown = true;
            Popup->close();
          }
        });
        Closer.start(10);
        QTest::mouseClick(Presets, Qt::LeftButton, Qt::NoModifier, Arrow.center());
        PumpUntil([&] { return PresetsShown; }, 2000);
        Closer.stop();
      });
  ASSERT_TRUE(Opened);
  EXPECT_EQ(Names, QStringLiteral("Second"));
  EXPECT_EQ(TypeText, QStringLiteral("T"));
  EXPECT_TRUE(PresetsShown) << "the arrow opened no presets menu";
}

// The member list's pop-up starts with the module string wizard only for the hard coded strings
// of the messages; for a member it starts with its own commands.
TEST_F(DesktopInputTest, TheMemberPopupHasNoModuleStringWizardForAMember) {
  OpenShapes({10, 11});
  THostDockForm* Form = ShowExplorer();
  ASSERT_NE(Form, nullptr);
  PumpFor(300);
  auto* Popup = Form->findChild<QMenu*>(QStringLiteral("DetailsPopup"));
  ASSERT_NE(Popup, nullptr);
  QWidget* Details = Form->findChild<QWidget*>(QStringLiteral("DetailsList"));
  ASSERT_NE(Details, nullptr);
  QAbstractItemView* List = Details->findChild<QAbstractItemView*>();
  ASSERT_NE(List, nullptr);
  ASSERT_GT(List->model()->rowCount(), 0);
  // A right click on the first row.
  const QRect Row = List->visualRect(List->model()->index(0, 0));
  QString First;
  QTimer Reader;
  QObject::connect(&Reader, &QTimer::timeout, [&] {
    if (QWidget* Shown = QApplication::activePopupWidget(); Shown == Popup) {
      for (QAction* Item : Popup->actions())
        if (Item->isVisible() && !Item->isSeparator()) {
          First = Item->text();
          break;
        }
      Popup->close();
    }
  });
  Reader.start(10);
  QTest::mouseClick(List->viewport(), Qt::LeftButton, Qt::NoModifier, Row.center());
  QContextMenuEvent Event(QContextMenuEvent::Mouse, Row.center(), List->viewport()->mapToGlobal(Row.center()));
  QApplication::sendEvent(List->viewport(), &Event);
  PumpUntil([&] { return !First.isEmpty(); }, 2000);
  Reader.stop();
  if (Popup->isVisible()) Popup->close();
  ASSERT_FALSE(First.isEmpty()) << "the pop-up did not show";
  EXPECT_NE(First.remove(u'&'), QStringLiteral("Module String Wizard..."));
  QAction* Item = Popup->findChild<QAction*>(QStringLiteral("ModuleStringWizardItem"));
  ASSERT_NE(Item, nullptr);
  EXPECT_FALSE(Item->isVisible());
}

// On the code snippets page a click on a snippet enables the tool bar's commands for it.
TEST_F(DesktopInputTest, TheCodeSnippetsToolBarFollowsAClickOnASnippet) {
  QAction* Properties = Host.Ui().FindAction(QStringLiteral("KyxPropertiesAction"));
  ASSERT_NE(Properties, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Properties->isEnabled(); }));
  bool EditEnabled = false;
  bool EditEnabledBefore = true;
  const bool Shown = RunModal([&] { Properties->trigger(); }, [&](QWidget* Dialog) {
    auto* Pages = Dialog->findChild<QTreeWidget*>();
    ASSERT_NE(Pages, nullptr);
    const QList<QTreeWidgetItem*> Items = Pages->findItems(QStringLiteral("Code Snippets"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(Items.isEmpty());
    Pages->setCurrentItem(Items.first());
    PumpFor(100);
    auto* Tree = Dialog->findChild<QTreeWidget*>(QStringLiteral("SnippetTree"));
    ASSERT_NE(Tree, nullptr);
    QWidget* Frame = Tree->parentWidget();
    QAction* Edit = nullptr;
    for (QAction* Action : Frame->findChildren<QAction*>())
      if (Action->objectName() == QStringLiteral("EditAction")) Edit = Action;
    ASSERT_NE(Edit, nullptr);
    Tree->expandAll();
    PumpFor(50);
    QTreeWidgetItem* Snippet = nullptr;
    for (int I = 0; I < Tree->topLevelItemCount() && Snippet == nullptr; ++I)
      if (Tree->topLevelItem(I)->childCount() > 0) Snippet = Tree->topLevelItem(I)->child(0);
    ASSERT_NE(Snippet, nullptr);
    EditEnabledBefore = Edit->isEnabled();
    const QRect Rect = Tree->visualItemRect(Snippet);
    QTest::mouseClick(Tree->viewport(), Qt::LeftButton, Qt::NoModifier, Rect.center());
    PumpFor(50);
    EditEnabled = Edit->isEnabled();
    Dialog->close();
  });
  ASSERT_TRUE(Shown);
  EXPECT_FALSE(EditEnabledBefore) << "no snippet was selected before the click";
  EXPECT_TRUE(EditEnabled) << "Edit stays disabled after a click on a snippet";
}

// The multi file string wizard's window that the desktop restores at the next start opens a
// listed file in the editor as a window opened from its command does.
TEST_F(DesktopInputTest, TheMultiFileWizardRestoredWithTheDesktopHasItsEditor) {
  const auto Copy = [&](const char* Name) {
    QFile File(QStringLiteral("../samples/addin/") + QLatin1String(Name));
    EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Name;
    return Dir.Write(QStringLiteral("sample/") + QLatin1String(Name), File.readAll());
  };
  for (const char* Name : {"Unit1.pas", "ShortcutsForm.pas", "ShortcutsForm.dfm"}) Copy(Name);
  ASSERT_TRUE(Window->OpenProject(Copy("SampleApp.dpr"))) << Window->LastError().toStdString();
  ASSERT_TRUE(PumpUntil([&] { return PopupHandlerPlaced(); }));
  ASSERT_TRUE(Run(QStringLiteral("KyxMultiFileStringWizardAction")));
  ASSERT_NE(DockedForm(QStringLiteral("KyxMultiFileWizardView")), nullptr);
  // The next start: the add-in ends (the desktop saved) and starts again (the desktop loaded).
  ASSERT_TRUE(Window->UnloadAddin()) << Window->LastError().toStdString();
  ASSERT_EQ(Host.Ui().DockForm(QStringLiteral("KyxMultiFileWizardView")), nullptr);
  ASSERT_TRUE(Window->LoadAddin(AddinModuleFile())) << Window->LastError().toStdString();
  THostDockForm* Form = DockedForm(QStringLiteral("KyxMultiFileWizardView"));
  ASSERT_NE(Form, nullptr) << "the desktop did not bring the window back";
  ASSERT_TRUE(PumpUntil([&] { return PopupHandlerPlaced(); }));
  PumpFor(200);
  QAction* AddProjectFiles = nullptr;
  for (QAction* Action : Form->findChildren<QAction*>())
    if (Action->text().remove(u'&') == QStringLiteral("Add Project Files")) AddProjectFiles = Action;
  ASSERT_NE(AddProjectFiles, nullptr);
  AddProjectFiles->trigger();
  PumpFor(100);
  QWidget* List = Form->findChild<QWidget*>(QStringLiteral("ListView"));
  ASSERT_NE(List, nullptr);
  QTreeView* View = List->findChild<QTreeView*>();
  if (View == nullptr) View = qobject_cast<QTreeView*>(List);
  ASSERT_NE(View, nullptr);
  ASSERT_GT(View->model()->rowCount(), 0);
  // A double click on the first file converts it: the file opens in the editor and the string
  // wizard asks about its strings (Cancel here).
  const QModelIndex First = View->model()->index(0, 0);
  const QString File = QFileInfo(First.data().toString()).fileName();
  const QRect Rect = View->visualRect(First);
  QString Asked;
  // The conversion starts on the next turn of the event loop.
  const bool Opened = RunModal(
      [&] {
        QTest::mouseDClick(View->viewport(), Qt::LeftButton, Qt::NoModifier, Rect.center());
        for (int I = 0; I < 250 && QApplication::activeModalWidget() == nullptr; ++I) QTest::qWait(20);
      },
                               [&](QWidget* Dialog) {
                                 Asked = Dialog->windowTitle();
                                 if (auto* Box = qobject_cast<QDialog*>(Dialog)) Box->reject();
                               });
  EXPECT_TRUE(Opened) << "no wizard dialog: the window had no editor";
  EXPECT_FALSE(Asked.contains(QStringLiteral("Error"))) << Asked.toStdString();
  PumpFor(300);
  const auto Top = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  ASSERT_TRUE(Top);
  EXPECT_EQ(QFileInfo(Top->FileName()).fileName(), File);
  for (const QString& Message : KyxMessages()) EXPECT_FALSE(Message.contains(QStringLiteral("No Editor context available")));
}

}  // namespace
}  // namespace kyx::test::desktopinput
