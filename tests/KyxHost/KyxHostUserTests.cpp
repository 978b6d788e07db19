// kyx-host as a person uses it: the IDE's theme chosen in Tools, Theme and kept in the settings
// with the main window's geometry, keys pressed in the window going where they point (the search
// box's Enter beside a docked frame that binds Enter, the search going on from the top, the save
// question's Alt keys), and a file dialog's completion list closing with the dialog.
#include "KyxHostWindow.h"

#include "Platform/ToolsAPI/Host/HostDockForms.h"
#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostIDEServices.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/ToolsAPI/Host/ToolsAPIHost.h"
#include "Platform/ToolsAPI/IDEServices.h"
#include "Platform/Vcl/Themes.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

using namespace kyx::ota;
using namespace kyx::ota::host;
using kyx::kyxhost::SaneWindowGeometry;
using kyx::kyxhost::TKyxHostWindow;

const QByteArray SearchUnit = "unit Unit1;\n\ninterface\n\ntype\n  TShape = class\n  end;\n\nimplementation\n\nend.\n";

// The item named Name anywhere in Main's menus, or null.
QAction* MenuItem(QMainWindow* Main, const QString& Name) {
  for (QMenu* Menu : Main->findChildren<QMenu*>())
    for (QAction* Item : Menu->actions())
      if (Item->objectName() == Name) return Item;
  return nullptr;
}

// Records the theming notifications it gets.
class TThemeListener final : public INTAIDEThemingServicesNotifier {
 public:
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, INTAIDEThemingServicesNotifier::IID) || SameInterfaceId(Id, IInterface::IID) ? this : nullptr;
  }
  void AfterSave() override {}
  void BeforeSave() override {}
  void Destroyed() override {}
  void Modified() override {}
  void ChangingTheme() override { Log << QStringLiteral("Changing"); }
  void ChangedTheme() override { Log << QStringLiteral("Changed"); }
  QStringList Log;
};

// A tool window whose frame holds an edit and binds Enter to an action of the window's
// context, as the add-in's frames bind their keys.
class TEnterFrameForm final : public INTACustomDockableForm {
 public:
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, INTACustomDockableForm::IID) || SameInterfaceId(Id, IInterface::IID) ? this : nullptr;
  }
  QString GetCaption() override { return QStringLiteral("Enter Frame"); }
  QString GetIdentifier() override { return QStringLiteral("KyxHostEnterFrame"); }
  TOTAFrameClass GetFrameClass() override {
    return [](QWidget* Parent) -> QWidget* {
      auto* Frame = new QWidget(Parent);
      auto* Layout = new QVBoxLayout(Frame);
      auto* Edit = new QLineEdit(Frame);
      Edit->setObjectName(QStringLiteral("FrameEdit"));
      Layout->addWidget(Edit);
      return Frame;
    };
  }
  void FrameCreated(QWidget* Frame) override {
    auto* Locate = new QAction(QStringLiteral("Locate"), Frame);
    Locate->setShortcut(QKeySequence(Qt::Key_Return));
    Locate->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(Locate, &QAction::triggered, [this] { ++Located; });
    Frame->addAction(Locate);
    Action = Locate;
  }
  QObject* GetMenuActionList() override { return nullptr; }
  QObject* GetMenuImageList() override { return nullptr; }
  void CustomizePopupMenu(QMenu*) override {}
  QObject* GetToolBarActionList() override { return nullptr; }
  QObject* GetToolBarImageList() override { return nullptr; }
  void CustomizeToolBar(QToolBar*) override {}
  void SaveWindowState(IKyxDesktopFile&, const QString&, bool) override {}
  void LoadWindowState(IKyxDesktopFile&, const QString&) override {}
  std::int32_t GetEditState() override { return 0; }
  bool EditAction(std::int32_t) override { return false; }

  int Located = 0;
  QAction* Action = nullptr;
};

class KyxHostUserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPalette = QApplication::palette();
    Window = std::make_unique<TKyxHostWindow>(Host, /*Interactive=*/false);
    // The test's own settings, so that a theme chosen here stays here.
    Window->SetSettingsFileName(Dir.File(QStringLiteral("config/kyx-host.ini")));
    Window->MainWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window->MainWindow()));
  }
  void TearDown() override {
    Window.reset();
    Host.ShutDown();
  }
  std::shared_ptr<IOTAEditBuffer> Top() const { return Supports<IOTAEditorServices>(Host.Services())->TopBuffer(); }
  THostEditWindow* Edit() const { return Host.Ui().EditWindow(); }
  void OpenUnit(const QByteArray& Bytes = SearchUnit) { ASSERT_TRUE(Window->OpenFile(Dir.Write(QStringLiteral("Unit1.pas"), Bytes))); }

  QPalette StartPalette;
  TempDir Dir;
  TToolsAPIHost Host;
  std::unique_ptr<TKyxHostWindow> Window;
};

TEST_F(KyxHostUserTest, ToolsThemeSwitchesTheHostAndTellsTheAddinAndTheChoiceIsReadBack) {
  OpenUnit();
  const auto Theming = Supports<IOTAIDEThemingServices>(Host.Services());
  ASSERT_TRUE(Theming);
  const auto Listener = std::make_shared<TThemeListener>();
  const std::int32_t Id = Theming->AddNotifier(Listener);
  // A docked tool window beside the editor.
  const auto Dockable = std::make_shared<TEnterFrameForm>();
  QWidget* Form = Supports<INTAServices>(Host.Services())->CreateDockableForm(Dockable);
  ASSERT_NE(Form, nullptr);
  Form->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FindIDEParent(Form, QStringLiteral("TTabDockHostForm")) != nullptr; }, 2000));
  auto* FrameEdit = Form->findChild<QLineEdit*>(QStringLiteral("FrameEdit"));
  ASSERT_NE(FrameEdit, nullptr);

  struct TCase {
    const char* Item;
    const TCustomStyleServices* Style;
    const char* Shot;
  };
  const TCase Cases[] = {{"ToolsThemeLightItem", IDELightStyleServices(), "kyx-host-theme-light"},
                         {"ToolsThemeDarkItem", IDEStyleServices(), "kyx-host-theme-dark"}};
  // kyx-host starts dark, the add-in's theme of old.
  EXPECT_EQ(Window->Theme(), QStringLiteral("Kyx Dark"));
  EXPECT_EQ(Theming->ActiveThemeName(), QStringLiteral("Kyx Dark"));
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Item);
    QAction* Item = MenuItem(Window->MainWindow(), QLatin1String(Case.Item));
    ASSERT_NE(Item, nullptr);
    Listener->Log.clear();
    Item->trigger();
    QCoreApplication::processEvents();
    const QPalette Expected = Case.Style->Palette();
    EXPECT_EQ(Theming->ActiveThemeName(), Case.Style->Name());
    EXPECT_EQ(Listener->Log, (QStringList{QStringLiteral("Changing"), QStringLiteral("Changed")}));
    EXPECT_TRUE(Item->isChecked());
    // The host's editor, its menus and the docked window's controls take the theme's colours.
    for (QWidget* Widget : {static_cast<QWidget*>(Edit()->EditControl()), static_cast<QWidget*>(Window->MainWindow()->menuBar()),
                            static_cast<QWidget*>(FrameEdit)}) {
      SCOPED_TRACE(Widget->metaObject()->className());
      EXPECT_EQ(Widget->palette().color(QPalette::Base), Expected.color(QPalette::Base));
      EXPECT_EQ(Widget->palette().color(QPalette::Text), Expected.color(QPalette::Text));
      EXPECT_EQ(Widget->palette().color(QPalette::Window), Expected.color(QPalette::Window));
    }
    // What the editor paints: its background in the theme's base colour.
    const QImage Shot = Edit()->EditControl()->viewport()->grab().toImage();
    EXPECT_EQ(Shot.pixelColor(Shot.width() - 4, Shot.height() - 4), Expected.color(QPalette::Base));
    SaveScreenshot(Window->MainWindow(), QLatin1String(Case.Shot));
    // Choosing the theme in front again tells nobody.
    Listener->Log.clear();
    Item->trigger();
    EXPECT_TRUE(Listener->Log.isEmpty());
  }
  // Light once more, stored: a restarted kyx-host reads it back.
  MenuItem(Window->MainWindow(), QStringLiteral("ToolsThemeLightItem"))->trigger();
  Theming->RemoveNotifier(Id);
  Host.Ui().DestroyDockForm(QStringLiteral("KyxHostEnterFrame"));
  const QString Settings = Window->SettingsFileName();
  ASSERT_TRUE(QFileInfo::exists(Settings));
  Window.reset();
  EXPECT_EQ(QApplication::palette(), StartPalette) << "the window gives the application its palette back";
  TToolsAPIHost Restarted;
  {
    TKyxHostWindow Again(Restarted, /*Interactive=*/false);
    Again.SetSettingsFileName(Settings);
    Again.LoadSettings();
    EXPECT_EQ(Again.Theme(), QStringLiteral("Kyx Light"));
    EXPECT_EQ(Supports<IOTAIDEThemingServices>(Restarted.Services())->ActiveThemeName(), QStringLiteral("Kyx Light"));
    EXPECT_EQ(Restarted.Ui().EditWindow()->EditControl()->palette().color(QPalette::Base),
              IDELightStyleServices()->Palette().color(QPalette::Base));
    EXPECT_TRUE(MenuItem(Again.MainWindow(), QStringLiteral("ToolsThemeLightItem"))->isChecked());
  }
  Restarted.ShutDown();
}

TEST_F(KyxHostUserTest, TheWindowsGeometryAndMaximisedStateAreKeptAndRestoredOnScreen) {
  const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect Chosen(Screen.left() + 40, Screen.top() + 30, std::min(700, Screen.width() - 60), std::min(500, Screen.height() - 60));
  Window->MainWindow()->setGeometry(Chosen);
  QCoreApplication::processEvents();
  ASSERT_TRUE(Window->SaveSettings());
  const QString Settings = Window->SettingsFileName();
  {
    TToolsAPIHost Restarted;
    {
      TKyxHostWindow Again(Restarted, /*Interactive=*/false);
      EXPECT_NE(Again.MainWindow()->size(), Chosen.size()) << "the defaults without these settings";
      Again.SetSettingsFileName(Settings);
      Again.LoadSettings();
      EXPECT_EQ(Again.MainWindow()->geometry(), Chosen);
      Again.ShowMainWindow();
      EXPECT_FALSE(Again.MainWindow()->isMaximized());
    }
    Restarted.ShutDown();
  }
  // Maximised: kept with the normal geometry under it.
  Window->MainWindow()->showMaximized();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Window->MainWindow()->isMaximized(); }, 2000));
  ASSERT_TRUE(Window->SaveSettings());
  TToolsAPIHost Restarted;
  {
    TKyxHostWindow Again(Restarted, /*Interactive=*/false);
    Again.SetSettingsFileName(Settings);
    Again.LoadSettings();
    Again.ShowMainWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Again.MainWindow()->isMaximized(); }, 2000));
  }
  Restarted.ShutDown();
}

TEST(KyxHostWindowGeometry, ASavedGeometryOffTheScreensIsBroughtBack) {
  const QList<QRect> Screens{QRect(0, 0, 1366, 768), QRect(1366, 0, 1920, 1080)};
  const QSize Default(1000, 700);
  const QRect Centred(183, 34, 1000, 700);  // in the middle of the first screen
  const struct {
    const char* What;
    QRect Saved;
    QRect Expected;
  } Cases[] = {
      {"on the first screen", QRect(50, 40, 800, 600), QRect(50, 40, 800, 600)},
      {"on the second screen", QRect(1500, 100, 1200, 800), QRect(1500, 100, 1200, 800)},
      {"nothing saved", QRect(), Centred},
      {"right of every screen", QRect(4000, 100, 800, 600), Centred},
      {"above every screen", QRect(100, -900, 800, 600), Centred},
      {"its top above the screen", QRect(100, -100, 800, 600), QRect(100, 0, 800, 600)},
      {"a corner on the screen only", QRect(-760, 740, 800, 600), Centred},
      {"sticking out at the right", QRect(3000, 500, 800, 700), QRect(2486, 380, 800, 700)},
      {"larger than its screen", QRect(10, 10, 1600, 900), QRect(0, 0, 1366, 768)},
      {"mostly on the second screen", QRect(1300, 50, 700, 500), QRect(1366, 50, 700, 500)},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    EXPECT_EQ(SaneWindowGeometry(Case.Saved, Screens, Default), Case.Expected);
  }
  // A smaller screen than the default size: the default is made to fit.
  EXPECT_EQ(SaneWindowGeometry(QRect(), {QRect(0, 0, 800, 600)}, Default), QRect(0, 0, 800, 600));
  EXPECT_EQ(SaneWindowGeometry(QRect(), {QRect(100, 50, 1366, 768)}, Default), QRect(283, 84, 1000, 700));
}

TEST_F(KyxHostUserTest, EnterInTheSearchBoxSearchesThoughADockedFrameBindsEnter) {
  OpenUnit();
  const auto Dockable = std::make_shared<TEnterFrameForm>();
  QWidget* Form = Supports<INTAServices>(Host.Services())->CreateDockableForm(Dockable);
  ASSERT_NE(Form, nullptr);
  Form->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FindIDEParent(Form, QStringLiteral("TTabDockHostForm")) != nullptr; }, 2000));
  ASSERT_NE(Dockable->Action, nullptr);
  auto* FrameEdit = Form->findChild<QLineEdit*>(QStringLiteral("FrameEdit"));
  ASSERT_NE(FrameEdit, nullptr);
  const auto View = Top()->TopView();
  View->SetCursorPos({1, 1});
  // Typed into the host's search box, Enter finds the text; the frame's action stays still.
  THostSearchBox* Box = Edit()->SearchBox();
  Box->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Box->lineEdit()->hasFocus(); }, 2000));
  QTest::keyClicks(Box->lineEdit(), QStringLiteral("class"));
  QTest::keyClick(Box->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(Dockable->Located, 0);
  EXPECT_EQ(View->CursorPos(), (TOTAEditPos{17, 6})) << "after \"class\" of TShape";
  EXPECT_EQ(Host.Counter(QStringLiteral("searches")), 1);
  // Enter again: nothing below the cursor, so the search goes on from the top and says so.
  QTest::keyClick(Box->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(View->CursorPos(), (TOTAEditPos{17, 6}));
  EXPECT_EQ(Edit()->SearchMessage()->text(), QStringLiteral("Passed the end; continued from the top"));
  // A text the unit does not hold: the window says so.
  Box->lineEdit()->selectAll();
  QTest::keyClicks(Box->lineEdit(), QStringLiteral("record"));
  QTest::keyClick(Box->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(Edit()->SearchMessage()->text(), QStringLiteral("Search string 'record' not found"));
  EXPECT_EQ(Dockable->Located, 0);
  // In the editor Enter is the editor's: a line break, not the frame's action.
  Host.Ui().FocusEditor();
  const std::int32_t Lines = Top()->GetLinesInBuffer();
  QTest::keyClick(Edit()->EditControl(), Qt::Key_Return);
  EXPECT_EQ(Top()->GetLinesInBuffer(), Lines + 1);
  EXPECT_EQ(Dockable->Located, 0);
  // With the focus in the frame, Enter is the frame's.
  FrameEdit->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return FrameEdit->hasFocus(); }, 2000));
  QTest::keyClick(FrameEdit, Qt::Key_Return);
  EXPECT_EQ(Dockable->Located, 1);
  EXPECT_EQ(Host.Counter(QStringLiteral("searches")), 3);
  SaveScreenshot(Window->MainWindow(), QStringLiteral("kyx-host-search-not-found"));
  Host.Ui().DestroyDockForm(QStringLiteral("KyxHostEnterFrame"));
}

TEST_F(KyxHostUserTest, TheSaveQuestionAnswersToItsAltKeys) {
  const struct {
    const char* What;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    TKyxHostWindow::TSaveAnswer Expected;
  } Cases[] = {
      {"Alt+S", Qt::Key_S, Qt::AltModifier, TKyxHostWindow::TSaveAnswer::Save},
      {"Alt+D", Qt::Key_D, Qt::AltModifier, TKyxHostWindow::TSaveAnswer::Discard},
      {"Escape", Qt::Key_Escape, Qt::NoModifier, TKyxHostWindow::TSaveAnswer::Cancel},
      {"Enter", Qt::Key_Return, Qt::NoModifier, TKyxHostWindow::TSaveAnswer::Save},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    TKyxHostWindow::TSaveAnswer Answer = TKyxHostWindow::TSaveAnswer::Cancel;
    QStringList Buttons;
    EXPECT_TRUE(RunModal([&] { Answer = Window->AskSaveInDialog(Dir.File(QStringLiteral("Unit1.pas"))); },
                         [&](QWidget* Dialog) {
                           for (QPushButton* Button : Dialog->findChildren<QPushButton*>()) Buttons << Button->text();
                           // The key as the window system gives it: to the focused button of the
                           // active dialog.
                           Dialog->activateWindow();
                           ASSERT_TRUE(QTest::qWaitForWindowActive(Dialog));
                           QWidget* Focus = Dialog->focusWidget() != nullptr ? Dialog->focusWidget() : Dialog;
                           QTest::keyClick(Focus, Case.Key, Case.Modifiers);
                           // A button's key clicks it as the mouse does, a moment later.
                           const QPointer<QWidget> Box = Dialog;
                           EXPECT_TRUE(QTest::qWaitFor([&] { return !Box || !Box->isVisible(); }, 2000));
                         },
                         QStringLiteral("kyx-host-save-question")));
    EXPECT_EQ(Answer, Case.Expected);
    Buttons.sort();
    EXPECT_EQ(Buttons, (QStringList{QStringLiteral("&Discard"), QStringLiteral("&Save"), QStringLiteral("Cancel")}));
  }
}

// Four-digit line numbers keep to the gutter's configured width and leave its last four pixels,
// where an add-in's cursor marker sits, free; a unit of 150,000 lines widens the gutter instead.
TEST_F(KyxHostUserTest, FourDigitLineNumbersLeaveTheMarkerColumnFree) {
  QByteArray Text = "unit Long;\n";
  for (int Line = 2; Line <= 1200; ++Line) Text += "// line\n";
  OpenUnit(Text);
  THostEditControl* Control = Edit()->EditControl();
  EXPECT_EQ(Control->GutterWidth(), 30) << "the configured width";
  ASSERT_TRUE(Window->GoToLine(1005));
  QCoreApplication::processEvents();
  const QImage Gutter = Control->Gutter()->grab().toImage();
  const QPoint Middle = Control->Gutter()->mapFrom(Control, Control->viewport()->mapTo(Control, Control->PointOf({1, 1005})));
  const QColor Number = Control->palette().color(QPalette::WindowText);
  const auto Inked = [&](int FromX, int ToX) {
    int Count = 0;
    for (int Y = Middle.y() - 4; Y <= Middle.y() + 4; ++Y)
      for (int X = FromX; X < ToX; ++X) {
        const QColor C = Gutter.pixelColor(X, Y);
        if (std::abs(C.lightness() - Number.lightness()) < 60) ++Count;
      }
    return Count;
  };
  EXPECT_GT(Inked(0, Control->GutterWidth() - 4), 10) << "the number 1005 is drawn";
  EXPECT_EQ(Inked(Control->GutterWidth() - 4, Control->GutterWidth()), 0) << "the number reaches into the marker's column";
  SaveScreenshot(Control->Gutter(), QStringLiteral("kyx-host-gutter-four-digits"));
}

// Types the start of a name into the file dialog's name edit until its completion list shows;
// the list, or null when it does not show.
QWidget* ShowCompletions(QFileDialog& Dialog, const QString& Start) {
  auto* Name = Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (Name == nullptr) return nullptr;
  Name->setFocus(Qt::OtherFocusReason);
  for (int Tries = 0; Tries < 50; ++Tries) {
    Name->clear();
    QTest::keyClicks(Name, Start);
    QTest::qWait(40);
    QCompleter* Completer = Name->completer();
    if (Completer != nullptr && Completer->popup() != nullptr && Completer->popup()->isVisible()) return Completer->popup();
  }
  return nullptr;
}

// A dialog kept for the next time (as the add-in's windows keep theirs): its completion list
// closes with it and comes back with the next completion.
TEST_F(KyxHostUserTest, AFileDialogsCompletionListClosesWithTheDialog) {
  Dir.Write(QStringLiteral("Alpha.pas"), SearchUnit);
  Dir.Write(QStringLiteral("Alps.pas"), SearchUnit);
  QFileDialog Dialog(Window->MainWindow(), QStringLiteral("Open"), Dir.Path());
  Dialog.setOption(QFileDialog::DontUseNativeDialog);
  for (int Round = 0; Round < 2; ++Round) {
    SCOPED_TRACE(Round);
    Dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    const QPointer<QWidget> List = ShowCompletions(Dialog, QStringLiteral("Alp"));
    ASSERT_FALSE(List.isNull()) << "no completion list";
    SaveScreenshot(&Dialog, QStringLiteral("kyx-host-file-dialog-completion"));
    Dialog.hide();
    QCoreApplication::processEvents();
    ASSERT_FALSE(List.isNull());
    EXPECT_FALSE(List->isVisible());
    // Shown again while the dialog is closed (as the completer does when the folder it was
    // reading comes in), it closes again.
    List->show();
    QCoreApplication::processEvents();
    ASSERT_FALSE(List.isNull());
    EXPECT_FALSE(List->isVisible());
  }
}

}  // namespace
}  // namespace kyx::test
