// The real add-in in kyx-host's window as a person meets it: it follows the theme chosen in
// Tools, Theme at once; Enter in the host's search box searches while the explorer's tab is in
// front, and the explorer's Enter acts in the explorer; the tool windows docked beside the editor
// at the width kyx-host gives them keep the commands they name within reach, in both themes.
#include "AddinTestSupport.h"

#include "KyxHostWindow.h"

#include "Platform/ToolsAPI/Host/HostDockForms.h"
#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/ToolsAPI/Host/ToolsAPIHost.h"
#include "Platform/Vcl/Themes.h"
#include "Platform/Windows/Registry.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialog>
#include <QRegularExpression>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QSplitter>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

using namespace kyx::ota;
using namespace kyx::ota::host;
using kyx::kyxhost::TKyxHostWindow;

const QString ThemeTestProductRoot = QStringLiteral("\\Software\\Torvel Software\\Kyx\\15.0");

class AddinThemeAndKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseUserFoldersIn(Dir);
    // Short sync delays, so that the explorer follows the editor soon.
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey(ThemeTestProductRoot + QStringLiteral("\\Options"), true));
    Registry.WriteString(QStringLiteral("GeneralSyncDelay"), QStringLiteral("10"));
    Registry.WriteString(QStringLiteral("ModifiedSyncDelay"), QStringLiteral("10"));
    Window = std::make_unique<TKyxHostWindow>(Host, /*Interactive=*/false);
    Window->SetSettingsFileName(Dir.File(QStringLiteral("kyx-host.ini")));
    // The size kyx-host opens at on a 1366 x 768 screen, the tool windows taking a quarter.
    Window->MainWindow()->resize(1366, 740);
    Window->MainWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window->MainWindow()));
    ASSERT_TRUE(Window->LoadAddin(AddinModuleFile(23))) << Window->LastError().toStdString();
    PumpUntil([&] { return !Host.Messages().empty(); });
    ASSERT_TRUE(Window->OpenFile(QStringLiteral("../samples/addin/Unit1.pas")));
  }
  void TearDown() override {
    EXPECT_TRUE(Window->UnloadAddin()) << Window->LastError().toStdString();
    Window.reset();
    Host.ShutDown();
  }
  std::shared_ptr<IOTAEditView> View() const { return Supports<IOTAEditorServices>(Host.Services())->TopBuffer()->TopView(); }
  // The explorer docked beside the editor (Kyx, Quillion, Corvane Quillion), its tab in front.
  THostDockForm* ShowExplorer() {
    QAction* Item = nullptr;
    for (QMenu* Menu : Window->MainWindow()->findChildren<QMenu*>())
      for (QAction* Each : Menu->actions())
        if (Each->objectName() == u"KyxShowExplorerItem" && Each->menu() == nullptr) Item = Each;
    if (Item == nullptr) return nullptr;
    Item->trigger();
    PumpUntil([&] {
      const THostDockForm* Form = Host.Ui().DockForm(QStringLiteral("KyxQuillion"));
      return Form != nullptr && Form->isVisible() && FindIDEParent(Form, QStringLiteral("TTabDockHostForm")) != nullptr;
    });
    PumpFor(300);
    return Host.Ui().DockForm(QStringLiteral("KyxQuillion"));
  }
  // A tool window opened by its command and docked beside the editor, its tab in front.
  THostDockForm* ShowToolWindow(const char* Command, const char* Identifier) {
    QAction* Action = Host.Ui().FindAction(QLatin1String(Command));
    if (Action == nullptr) return nullptr;
    Action->trigger();
    PumpUntil([&] {
      const THostDockForm* Form = Host.Ui().DockForm(QLatin1String(Identifier));
      return Form != nullptr && Form->isVisible() && FindIDEParent(Form, QStringLiteral("TTabDockHostForm")) != nullptr;
    });
    PumpFor(200);
    return Host.Ui().DockForm(QLatin1String(Identifier));
  }

  TempDir Dir;
  TToolsAPIHost Host;
  std::unique_ptr<TKyxHostWindow> Window;
};

TEST_F(AddinThemeAndKeysTest, TheDockedExplorerFollowsTheThemeWithoutARestart) {
  THostDockForm* Explorer = ShowExplorer();
  ASSERT_NE(Explorer, nullptr);
  auto* Tree = Explorer->findChild<QTreeWidget*>(QStringLiteral("ContentsTree"));
  ASSERT_NE(Tree, nullptr);
  QWidget* Editor = Host.Ui().EditWindow()->EditControl();
  const struct {
    const char* Theme;
    const TCustomStyleServices* Style;
  } Cases[] = {{"Kyx Dark", IDEStyleServices()}, {"Kyx Light", IDELightStyleServices()}, {"Kyx Dark", IDEStyleServices()}};
  int Step = 0;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Theme);
    Window->SetTheme(QLatin1String(Case.Theme));
    PumpFor(200);
    const QPalette Expected = Case.Style->Palette();
    // The name box of the bar over the editor too.
    QWidget* NameBox = Host.Ui().EditWindow()->findChild<QWidget*>(QStringLiteral("NameEdit"));
    ASSERT_NE(NameBox, nullptr);
    for (QWidget* Widget : {Editor, static_cast<QWidget*>(Tree), static_cast<QWidget*>(Explorer), NameBox}) {
      SCOPED_TRACE(Widget->objectName().toStdString());
      EXPECT_EQ(Widget->palette().color(QPalette::Base), Expected.color(QPalette::Base));
      EXPECT_EQ(Widget->palette().color(QPalette::Text), Expected.color(QPalette::Text));
    }
    // The tree paints its rows on the theme's base colour.
    const QImage Shot = Tree->viewport()->grab().toImage();
    EXPECT_EQ(Shot.pixelColor(Shot.width() - 3, Shot.height() - 3), Expected.color(QPalette::Base));
    SaveScreenshot(Window->MainWindow(), QStringLiteral("kyx-host-addin-theme-%1-%2").arg(++Step).arg(QString::fromLatin1(Case.Theme).section(QLatin1Char(0x20), 1).toLower()));
  }
}

TEST_F(AddinThemeAndKeysTest, EnterInTheSearchBoxSearchesWhileTheExplorerIsInFrontAndTheExplorersEnterLocates) {
  THostDockForm* Explorer = ShowExplorer();
  ASSERT_NE(Explorer, nullptr);
  auto* Tree = Explorer->findChild<QTreeWidget*>(QStringLiteral("ContentsTree"));
  ASSERT_NE(Tree, nullptr);
  // TShape selected in the explorer, the cursor at the top of the unit.
  QTreeWidgetItem* Shape = nullptr;
  for (QTreeWidgetItem* Item : Tree->findItems(QStringLiteral("TShape"), Qt::MatchExactly | Qt::MatchRecursive)) Shape = Item;
  ASSERT_NE(Shape, nullptr);
  Tree->setCurrentItem(Shape);
  View()->SetCursorPos({1, 1});
  // Typed into the host's search box, Enter finds the text.
  THostSearchBox* Box = Host.Ui().EditWindow()->SearchBox();
  Box->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(PumpUntil([&] { return Box->lineEdit()->hasFocus(); }));
  QTest::keyClicks(Box->lineEdit(), QStringLiteral("TRectangle"));
  QTest::keyClick(Box->lineEdit(), Qt::Key_Return);
  PumpFor(100);
  EXPECT_EQ(View()->CursorPos(), (TOTAEditPos{13, 36})) << "after the first TRectangle";
  EXPECT_TRUE(Box->lineEdit()->hasFocus());
  // Enter in the explorer's tree goes to the class selected there.
  Tree->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(PumpUntil([&] { return Tree->hasFocus(); }));
  Tree->setCurrentItem(Shape);
  QTest::keyClick(Tree, Qt::Key_Return);
  PumpFor(200);
  EXPECT_EQ(View()->CursorPos().Line, 12) << "the declaration of TShape";
}

// The type field's drop-down when it shows, else null.
QWidget* TypeDropDown() {
  for (QWidget* Top : QApplication::topLevelWidgets())
    if (Top->isVisible() && QLatin1String(Top->metaObject()->className()).endsWith(QLatin1String("TTypeSearchForm"))) return Top;
  return nullptr;
}

// Ctrl+Alt+M in a class: the method dialog's type field takes the basic types as types: typed,
// they complete and the drop-down lists them (no "no matches").
TEST_F(AddinThemeAndKeysTest, TheMethodDialogsTypeFieldKnowsTheBasicTypes) {
  QAction* AddMethod = Host.Ui().FindAction(QStringLiteral("KyxAddMethodAction"));
  ASSERT_NE(AddMethod, nullptr);
  View()->SetCursorPos({5, 13});  // in TShape
  ASSERT_TRUE(PumpUntil([&] { return AddMethod->isEnabled(); })) << "Add Method stays disabled";
  Host.Ui().FocusEditor();
  PumpFor(100);
  QWidget* Editor = Host.Ui().EditWindow()->EditControl();
  const struct {
    const char* Typed;
    const char* Completed;
  } Cases[] = {{"Int", "Integer"}, {"Integer", "Integer"}, {"str", "string"}, {"Bool", "Boolean"}, {"TCir", "TCircle"}};
  QStringList Results;
  const bool Opened = test::RunModal(
      [&] { QTest::keyClick(Editor, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier); },
      [&](QWidget* Dialog) {
        auto* Type = Dialog->findChild<QLineEdit*>(QStringLiteral("TypeSelector"));
        ASSERT_NE(Type, nullptr);
        for (const auto& Case : Cases) {
          Type->setFocus(Qt::MouseFocusReason);
          Type->selectAll();
          QTest::keyClicks(Type, QLatin1String(Case.Typed));
          PumpFor(100);
          QWidget* Drop = TypeDropDown();
          QAbstractItemView* List = Drop != nullptr ? Drop->findChild<QAbstractItemView*>() : nullptr;
          const int Rows = List != nullptr && List->model() != nullptr ? List->model()->rowCount() : 0;
          QStringList Listed;
          for (int Row = 0; Row < Rows; ++Row) Listed << List->model()->index(Row, 0).data().toString();
          Results << QStringLiteral("%1 -> %2 [%3]").arg(QLatin1String(Case.Typed), Type->text(), Listed.join(u','));
          if (Drop != nullptr && QLatin1String(Case.Typed) == QLatin1String("Int"))
            SaveScreenshot(Drop, QStringLiteral("kyx-host-method-type-drop-down"));
          QTest::keyClick(Type, Qt::Key_Escape);
        }
        qobject_cast<QDialog*>(Dialog)->reject();
      });
  ASSERT_TRUE(Opened);
  ASSERT_EQ(Results.size(), int(std::size(Cases)));
  for (int I = 0; I < Results.size(); ++I) {
    SCOPED_TRACE(Results[I].toStdString());
    EXPECT_TRUE(Results[I].contains(QStringLiteral(" -> %1 [").arg(QLatin1String(Cases[I].Completed)))) << "completed";
    EXPECT_TRUE(Results[I].contains(QRegularExpression(QStringLiteral("[\\[,]%1[\\],]").arg(QLatin1String(Cases[I].Completed)))))
        << "listed in the drop-down";
  }
}

// The tool windows docked beside the editor at the width kyx-host gives the pane, in both
// themes: each shows the commands its texts name, whole.
TEST_F(AddinThemeAndKeysTest, TheDockedToolWindowsKeepTheirCommandsWithinReach) {
  const struct {
    const char* Command;
    const char* Identifier;
  } Windows[] = {
      {"KyxShowSourceIndexerAction", "KyxSourceIndexerView"}, {"KyxDepgrafAction", "KyxDepgrafAnalyzer"},
      {"KyxLiveDocAction", "KyxLiveDoc"},                     {"KyxMultiFileStringWizardAction", "KyxMultiFileWizardView"},
      {"KyxShowEventHandlersAction", "KyxEventHandlerView"},  {"KyxModuleAnalyzerAction", "KyxModuleAnalyzerView"},
  };
  for (const char* Theme : {"Kyx Dark", "Kyx Light"}) {
    SCOPED_TRACE(Theme);
    Window->SetTheme(QLatin1String(Theme));
    const QString Style = QString::fromLatin1(Theme).section(QLatin1Char(0x20), 1).toLower();
    THostDockForm* Explorer = ShowExplorer();
    ASSERT_NE(Explorer, nullptr);
    SaveScreenshot(Explorer->window(), QStringLiteral("kyx-host-docked-KyxQuillion-%1").arg(Style));
    for (const auto& Each : Windows) {
      SCOPED_TRACE(Each.Identifier);
      THostDockForm* Form = ShowToolWindow(Each.Command, Each.Identifier);
      if (QWidget* Modal = QApplication::activeModalWidget()) QMetaObject::invokeMethod(Modal, "reject");
      ASSERT_NE(Form, nullptr);
      EXPECT_LE(Form->width(), 360) << "the pane kyx-host gives the tool windows";
      PumpFor(100);
      SaveScreenshot(Form->window(), QStringLiteral("kyx-host-docked-%1-%2").arg(QLatin1String(Each.Identifier), Style));
      // The dock host's tabs: all whole when they fit the bar, else the current one.
      auto* DockTabs = FindIDEParent(Form, QStringLiteral("TTabDockHostForm"))->findChild<QTabBar*>();
      ASSERT_NE(DockTabs, nullptr);
      int Needed = 0;
      for (int Tab = 0; Tab < DockTabs->count(); ++Tab) Needed += DockTabs->tabRect(Tab).width();
      for (int Tab = 0; Tab < DockTabs->count(); ++Tab) {
        if (Needed <= DockTabs->width() || Tab == DockTabs->currentIndex()) {
          EXPECT_TRUE(DockTabs->rect().contains(DockTabs->tabRect(Tab))) << "tab " << DockTabs->tabText(Tab).toStdString();
        }
      }
      // The commands the window's text names are in sight inside it.
      if (QLatin1String(Each.Identifier) == QLatin1String("KyxSourceIndexerView")) {
        QAbstractButton* Options = nullptr;
        for (QAbstractButton* Button : Form->findChildren<QAbstractButton*>())
          if (Button->isVisible() && Button->text().remove(QLatin1Char('&')) == QStringLiteral("Options")) Options = Button;
        ASSERT_NE(Options, nullptr) << "no Options button in sight";
        EXPECT_TRUE(Form->rect().contains(QRect(Options->mapTo(Form, QPoint(0, 0)), Options->size())));
      }
      if (QLatin1String(Each.Identifier) == QLatin1String("KyxDepgrafAnalyzer")) {
        auto* Details = Form->findChild<QTabBar*>(QStringLiteral("tabDetails"));
        ASSERT_NE(Details, nullptr);
        for (int Tab = 0; Tab < Details->count(); ++Tab) {
          const QRect Rect = Details->tabRect(Tab);
          EXPECT_TRUE(Details->rect().contains(Rect)) << "tab " << Details->tabText(Tab).toStdString();
          EXPECT_TRUE(Form->rect().contains(QRect(Details->mapTo(Form, Rect.topLeft()), Rect.size())))
              << "tab " << Details->tabText(Tab).toStdString();
        }
      }
    }
  }
}

}  // namespace
}  // namespace kyx::test
