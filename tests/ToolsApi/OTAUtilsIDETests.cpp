// The utilities against the stand-in IDE's user interface: theming, the editor window and its
// parts, focus, sync edit, actions and images handed to the IDE, the component watcher.
#include "ToolsApi/OTAUtils.h"

#include "Common/Kyx.StyleSupport.h"
#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Themes.h"
#include "ToolsApi/OTAUtilsTestSupport.h"
#include "World/Kyx.Exceptions.h"
#include "support/gui/GuiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProxyStyle>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kyx;
using namespace kyx::ota;
using kyx::ota::host::TEditorPage;
using kyx::ota::host::THostEditWindow;

// Every test starts and ends with no style set.
class OTAUtilsIDETest : public kyx::test::OTAUtilsTest {
 protected:
  // The style is cleared before the base set-up, which publishes the host's services and starts
  // the utilities. A style left by an earlier test would otherwise still be current when the
  // utilities take the IDE's.
  void SetUp() override {
    TKyxStyle::SetCurrentStyle(nullptr);
    OTAUtilsTest::SetUp();
  }
  // Mirrors the set-up: the base shuts the utilities down and closes the host while the style is
  // still set, and the style is cleared last, so that nothing the utilities did during shut-down
  // can leave one behind.
  void TearDown() override {
    OTAUtilsTest::TearDown();
    TKyxStyle::SetCurrentStyle(nullptr);
  }
  THostEditWindow* EditWindow() { return Host.Ui().EditWindow(); }
  // Counts the subscribers of one message type on the process-wide message manager. The manager is
  // shared, so tests take a count first and compare differences rather than expecting absolute
  // numbers.
  static int Listeners(const std::type_info& Message) {
    return TMessageManager::DefaultManager().ListenerCount(Message);
  }
  // Keeps the host's leftover lines that contain "theming notifier", so that other leftovers, such
  // as menu items or buffers, do not disturb the theming checks.
  static QStringList ThemingLeftovers(const QStringList& Leftovers) {
    return Leftovers.filter(QStringLiteral("theming notifier"));
  }
};

// A plain square image of one colour.
QIcon Square(Qt::GlobalColor Color) {
  // The size of 16 by 16 is also the size to which the image tests scale the IDE's pictures before
  // comparing pixels.
  QPixmap Picture(16, 16);
  Picture.fill(Color);
  return QIcon(Picture);
}

// --- services ---

TEST_F(OTAUtilsIDETest, KeyboardAndUserInterfaceServices) {
  EXPECT_NE(OTA::KeyboardServices(), nullptr);
  EXPECT_NE(TNotifierPersistent::GetNTAServices(), nullptr);
  EXPECT_NE(Utils().GetIDEActionList(), nullptr);
  // Switching a service off makes the host stop offering its interface. The keyboard accessor then
  // answers null, while the accessors built on the user interface services raise, so callers must
  // treat the two kinds differently.
  Host.SetServiceEnabled(IOTAKeyboardServices::IID, false);
  Host.SetServiceEnabled(INTAServices::IID, false);
  EXPECT_EQ(OTA::KeyboardServices(), nullptr);
  EXPECT_THROW(TNotifierPersistent::GetNTAServices(), EIntfCastError);
  EXPECT_THROW(Utils().GetIDEActionList(), EIntfCastError);
}

// --- theming ---

TEST_F(OTAUtilsIDETest, InitRegistersThemingTakesTheStyleAndSubscribes_ShutDownLeavesNothing) {
  // Taken before the utilities object exists. The checks below expect exactly one more listener
  // per message after the first use and the same counts again after the shut-down.
  const int ApplyBefore = Listeners(typeid(TApplyThemeMessage));
  const int RegisterBefore = Listeners(typeid(TRegisterFormMessage));
  // The constructor touches nothing.
  {
    TToolsAPIUtils Bare;
    EXPECT_EQ(Bare.ThemingID(), 0);
    EXPECT_TRUE(ThemingLeftovers(Host.Leftovers()).isEmpty());
    EXPECT_EQ(Listeners(typeid(TApplyThemeMessage)), ApplyBefore);
  }
  TToolsAPIUtils& Made = Utils();
  // The host numbers theming notifiers from 1, so 0 can stand for "not registered", as the bare
  // object above shows.
  EXPECT_EQ(Made.ThemingID(), 1);
  EXPECT_EQ(ThemingLeftovers(Host.Leftovers()), QStringList{QStringLiteral("theming notifier 1")});
  EXPECT_EQ(TKyxStyle::GetCurrentStyle(), IDEStyleServices());
  EXPECT_EQ(Listeners(typeid(TApplyThemeMessage)), ApplyBefore + 1);
  EXPECT_EQ(Listeners(typeid(TRegisterFormMessage)), RegisterBefore + 1);
  // Unload: nothing of this layer stays in the host or on the message manager.
  OTAUtilsShutDown();
  EXPECT_TRUE(ThemingLeftovers(Host.Leftovers()).isEmpty());
  EXPECT_EQ(Listeners(typeid(TApplyThemeMessage)), ApplyBefore);
  EXPECT_EQ(Listeners(typeid(TRegisterFormMessage)), RegisterBefore);
}

// With the IDE's theming the application's style draws an unchecked box's outline light on the
// IDE's dark palette: the base style's own outline is darker than the window there.
TEST_F(OTAUtilsIDETest, WithTheIDEsThemingAnUncheckedBoxShowsOnTheDarkPalette) {
  Utils();
  // The box is drawn by the application's style, which the first use of the utilities above has
  // replaced. It is never shown; grab() renders it off screen, and sizeHint() gives it room for
  // the indicator and the text.
  QCheckBox Box(QStringLiteral("Option"));
  Box.setPalette(IDEStyleServices()->Palette());
  Box.resize(Box.sizeHint());
  const QImage Image = Box.grab().toImage();
  const int Window = qGray(Box.palette().color(QPalette::Window).rgb());
  int Light = 0;
  // Looks at a square at the left edge whose side is the image's height, where the indicator sits,
  // and so leaves most of the caption's light text out. A pixel counts when it is more than 40
  // grey levels above the window colour: with a window of 50, that is 91 or more.
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < std::min(Image.width(), Image.height()); ++X)
      if (qGray(Image.pixel(X, Y)) > Window + 40) ++Light;
  EXPECT_GT(Light, 8) << "the indicator's outline";
  // The style is made by this code: the shut-down gives the application one of Qt's own again,
  // so that nothing of an unloaded add-in stays in the host.
  EXPECT_NE(qobject_cast<QProxyStyle*>(QApplication::style()), nullptr);
  OTAUtilsShutDown();
  EXPECT_EQ(qobject_cast<QProxyStyle*>(QApplication::style()), nullptr);
}

// Checks both orders in which the services root can go away. In the first the add-in loses its
// pointer but the host still works, so the registration can be ended; in the second the host has
// let go itself, and the notifier has to survive the host's later calls.
TEST_F(OTAUtilsIDETest, ThemingRegistrationEndsWithoutTheAddInsRootReference) {
  // The add-in dropped its reference to the services first: the notifier is still removed
  // from the services it was registered with.
  EXPECT_EQ(Utils().ThemingID(), 1);
  // From here the global root is empty, so the shut-down cannot look the theming services up again
  // and depends on what the object kept from its registration.
  BorlandIDEServices.reset();
  OTAUtilsShutDown();
  EXPECT_TRUE(ThemingLeftovers(Host.Leftovers()).isEmpty());
  // The IDE released its root first: the registration stays behind, but the IDE's closing
  // calls reach nothing of the freed object.
  BorlandIDEServices = Host.Services();
  // The shut-down above destroyed the first object, so this call makes a new one. Its registration
  // gets 2 because the host does not hand out a used number again.
  EXPECT_EQ(Utils().ThemingID(), 2);
  Host.ReleaseRoot();
  OTAUtilsShutDown();
  EXPECT_EQ(ThemingLeftovers(Host.Leftovers()), QStringList{QStringLiteral("theming notifier 2")});
  // The host's closing works through the registration that stayed behind. Reaching the next line
  // shows that those calls did not touch the destroyed utilities object.
  Host.ShutDown();
  EXPECT_TRUE(ThemingLeftovers(Host.Leftovers()).isEmpty());
}

// Sends theming requests through TKyxStyle instead of calling the utilities. They arrive at the
// IDE because the first use of the utilities has subscribed to the apply and register messages.
TEST_F(OTAUtilsIDETest, ThemeMessagesReachTheIDE) {
  Utils();
  QWidget Panel;
  Panel.setObjectName(QStringLiteral("KyxPanel"));
  TKyxStyle::ApplyTheme(&Panel);
  // A null component must not be passed on: the IDE's list below holds just the panel, and the
  // counter of theme applications stays at 1.
  TKyxStyle::ApplyTheme(nullptr);
  TKyxStyle::RegisterFormClass(&QDialog::staticMetaObject);
  // This class lives in a namespace, unlike QDialog, so the pair covers a name that has to be
  // shortened and one that is passed as it is.
  TKyxStyle::RegisterFormClass(&TCustomAction::staticMetaObject);
  EXPECT_EQ(Host.Ui().IDE().ThemedComponents(), QStringList{QStringLiteral("KyxPanel")});
  EXPECT_EQ(Panel.palette(), IDEStyleServices()->Palette());
  // The IDE knows a class by its name without the program's namespace.
  EXPECT_EQ(Host.Ui().IDE().RegisteredFormClasses(),
            (QStringList{QStringLiteral("QDialog"), QStringLiteral("TCustomAction")}));
  EXPECT_EQ(Host.Counter(QStringLiteral("theme applications")), 1);
}

// Separates two reasons for having no theming. If the service exists but theming is switched off,
// the notifier is still registered and gets ID 1, so a later change can be noticed; without the
// service there is nothing to register with and the ID stays 0.
TEST_F(OTAUtilsIDETest, ThemingOffOrMissingDoesNothing) {
  struct Row {
    const char* Name;
    bool ServiceOn;
    bool ThemingOn;
    int ExpectedId;
  };
  for (const Row& Case : std::vector<Row>{{"theming off", true, false, 1}, {"no theming services", false, true, 0}}) {
    SCOPED_TRACE(Case.Name);
    Host.SetServiceEnabled(IOTAIDEThemingServices::IID, Case.ServiceOn);
    Host.Ui().IDE().SetThemingEnabled(Case.ThemingOn);
    // Clears the style for each row, so that the check after the first use shows the platform's
    // default style and not one left from the row before.
    TKyxStyle::SetCurrentStyle(nullptr);
    EXPECT_EQ(Utils().ThemingID(), Case.ExpectedId);
    EXPECT_EQ(TKyxStyle::GetCurrentStyle(), StyleServices());
    QWidget Panel;
    const QPalette Before = Panel.palette();
    // The same requests are made directly here and through TKyxStyle below; neither route may
    // change the panel's palette or add anything to the IDE's lists.
    Utils().ApplyTheme(&Panel);
    Utils().RegisterFormClass(&QDialog::staticMetaObject);
    TKyxStyle::ApplyTheme(&Panel);
    EXPECT_EQ(Panel.palette(), Before);
    EXPECT_TRUE(Host.Ui().IDE().ThemedComponents().isEmpty());
    EXPECT_TRUE(Host.Ui().IDE().RegisteredFormClasses().isEmpty());
    // Ends the object inside the loop, because Utils() would otherwise hand the next row the
    // object made under this row's settings.
    OTAUtilsShutDown();
    EXPECT_TRUE(ThemingLeftovers(Host.Leftovers()).isEmpty());
  }
}

TEST_F(OTAUtilsIDETest, ChangedThemeReadsTheStyleAgain) {
  Utils();
  // Replaces the IDE's style that the first use has taken, so that finding it again after the
  // theme change proves that it was read anew.
  TKyxStyle::SetCurrentStyle(StyleServices());
  int Changes = 0;
  // Subscribed after the style was replaced by hand, so that change is not counted and the
  // expected 1 belongs to the theme change alone.
  const TStyleSubscription Subscription = TKyxStyle::Subscribe([&] { ++Changes; });
  Host.Ui().IDE().ChangeTheme();
  EXPECT_EQ(TKyxStyle::GetCurrentStyle(), IDEStyleServices());
  EXPECT_EQ(Changes, 1);
}

TEST_F(OTAUtilsIDETest, FailedInitUndoesItsSteps) {
  const int ApplyBefore = Listeners(typeid(TApplyThemeMessage));
  // Taking the IDE's style broadcasts a style change; a listener that raises fails the Init
  // after the theming notifier was registered.
  const int Failing = TMessageManager::DefaultManager().SubscribeToMessage(
      typeid(TStyleChangeMessage), [](TObject*, TMessageBase&) { throw Exception(QStringLiteral("style refused")); });
  // The object is made on first use, so the listener's exception comes out of this call. The Init
  // must then take back what it had already done, the registration as well as the message
  // subscriptions.
  EXPECT_THROW(ToolsAPIUtils(), Exception);
  // The failing listener has to go before the next use, or taking the style would raise again.
  TMessageManager::DefaultManager().Unsubscribe(typeid(TStyleChangeMessage), Failing);
  EXPECT_TRUE(ThemingLeftovers(Host.Leftovers()).isEmpty());
  EXPECT_EQ(Listeners(typeid(TApplyThemeMessage)), ApplyBefore);
  // The next use makes the object anew.
  TKyxStyle::SetCurrentStyle(nullptr);
  // The failed attempt used up ID 1 before it was undone, so the new object gets 2. Exactly one
  // more listener shows that the failed attempt left no second subscription.
  EXPECT_EQ(Utils().ThemingID(), 2);
  EXPECT_EQ(Listeners(typeid(TApplyThemeMessage)), ApplyBefore + 1);
}

// A theming notifier counting the IDE's calls.
class TCountingThemeNotifier : public TThemeNotifierPersistent {
 public:
  explicit TCountingThemeNotifier(QStringList& Log) : FLog(Log) {}
  void ChangingTheme() override { FLog << QStringLiteral("changing"); }
  void ChangedTheme() override { FLog << QStringLiteral("changed"); }

 private:
  // A reference to the test's list, not a copy: the list must be declared before the notifier and
  // outlive it, and it can still be read once the notifier is gone.
  QStringList& FLog;
};

// Follows one notifier through creation, the IDE's Destroyed call, a second registration and its
// end. Create both constructs and registers, so the ID is set as soon as the pointer is returned.
TEST_F(OTAUtilsIDETest, ThemeNotifierRegistersAfterConstructionAndRemovesItself) {
  QStringList Log;
  auto Notifier = TThemeNotifierPersistent::Create<TCountingThemeNotifier>(Log);
  EXPECT_EQ(Notifier->ThemingID(), 1);
  EXPECT_EQ(Notifier->QueryInterface(INTAIDEThemingServicesNotifier::IID),
            static_cast<INTAIDEThemingServicesNotifier*>(Notifier.get()));
  // An interface that the object does not implement is answered with null and not with some other
  // base of it.
  EXPECT_EQ(Notifier->QueryInterface("IOTAModuleNotifier"), nullptr);
  Host.Ui().IDE().ChangeTheme();
  EXPECT_EQ(Log, (QStringList{QStringLiteral("changing"), QStringLiteral("changed")}));
  // The IDE's Destroyed removes the registration; a second removal does nothing.
  Notifier->Destroyed();
  EXPECT_EQ(Notifier->ThemingID(), 0);
  EXPECT_TRUE(ThemingLeftovers(Host.Leftovers()).isEmpty());
  Notifier->UnregisterTheming();
  // Registering again after a removal is allowed and yields the next number, 2. The removal just
  // before it found nothing registered and left the ID at 0.
  Notifier->RegisterTheming();
  EXPECT_EQ(Notifier->ThemingID(), 2);
  // No explicit removal this time: releasing the test's pointer has to end registration 2. The
  // theme change below would otherwise still write into the log.
  Notifier.reset();
  EXPECT_TRUE(ThemingLeftovers(Host.Leftovers()).isEmpty());
  Log.clear();
  Host.Ui().IDE().ChangeTheme();
  EXPECT_TRUE(Log.isEmpty());
}

// --- the component watcher ---

TEST_F(OTAUtilsIDETest, ComponentNexusForgetsADestroyedTarget) {
  // Collects the senders of the event, so that both the number of calls and the reported object
  // can be checked.
  std::vector<TObject*> Fired;
  auto Nexus = std::make_unique<TComponentNexus>();
  Nexus->OnFrameDestroyed = [&](TObject* Sender) { Fired.push_back(Sender); };
  auto First = std::make_unique<QObject>();
  auto Second = std::make_unique<QObject>();
  Nexus->SetTarget(First.get());
  // Setting the same target twice must not watch it twice; the single entry in Fired after its end
  // shows this.
  Nexus->SetTarget(First.get());
  First.reset();
  EXPECT_EQ(Nexus->Target(), nullptr);
  ASSERT_EQ(Fired.size(), 1U);
  // The sender is the watcher, not the destroyed target, so a handler never receives a pointer to
  // an object that is already going away.
  EXPECT_EQ(Fired.front(), static_cast<TObject*>(Nexus.get()));
  // A former target's end is no longer watched.
  auto Third = std::make_unique<QObject>();
  // Changing the target has to drop the watch on Second. If it stayed, the end of Second would
  // clear the target, although Third is still alive, and fire the event a second time.
  Nexus->SetTarget(Second.get());
  Nexus->SetTarget(Third.get());
  Second.reset();
  EXPECT_EQ(Nexus->Target(), Third.get());
  EXPECT_EQ(Fired.size(), 1U);
  // The watcher may go first.
  Nexus.reset();
  Third.reset();
  EXPECT_EQ(Fired.size(), 1U);
}

// --- the editor window ---

TEST_F(OTAUtilsIDETest, EditorWindowAndItsParts) {
  // With no buffer open there is no view, and that is a normal state: the accessors answer null.
  // The end of the test shows the contrast, where a view exists but its window cannot be found.
  EXPECT_EQ(Utils().GetEditorWindow(), nullptr);
  EXPECT_EQ(Utils().GetCurEditControl(), nullptr);
  EXPECT_EQ(TToolsAPIUtils::GetViewEditControl(nullptr), nullptr);
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/p/U.pas"), "unit U;");
  QWidget* Window = Utils().GetEditorWindow();
  ASSERT_NE(Window, nullptr);
  EXPECT_EQ(Window, static_cast<QWidget*>(EditWindow()));
  EXPECT_EQ(Utils().GetCurEditControl(), static_cast<QWidget*>(EditWindow()->EditControl()));
  EXPECT_EQ(TToolsAPIUtils::GetViewEditControl(Buffer->TopView())->objectName(), QStringLiteral("Editor"));
  // The menu is found from the window passed in, so the plain widget below, which has no such
  // menu, gives null.
  EXPECT_EQ(TToolsAPIUtils::GetEditorPopupMenu(Window), static_cast<QMenu*>(EditWindow()->LocalMenu()));
  QWidget Plain;
  EXPECT_EQ(TToolsAPIUtils::GetEditorPopupMenu(&Plain), nullptr);
  EXPECT_EQ(TToolsAPIUtils::GetEditorPopupMenu(nullptr), nullptr);
  // A view the IDE shows in no edit window is an internal error.
  Host.SetServiceEnabled(INTAEditWindowServices::IID, false);
  EXPECT_THROW(TToolsAPIUtils::GetViewEditControl(Buffer->TopView()), EAssertionFailed);
  // The same call answered null at the start of the test. It raises now because a view is open,
  // and a view without an edit window contradicts what the utilities expect of the IDE.
  EXPECT_THROW(Utils().GetEditorWindow(), EAssertionFailed);
}

// Maps the control shown in the editor window to a kind by its IDE class name. The host's pages
// are tried first, with the code editor last so that it stays shown for the sync button check,
// followed by hand-built windows for the remaining cases.
TEST_F(OTAUtilsIDETest, ActiveEditorWindowControlByClassName) {
  Host.OpenBuffer(QStringLiteral("/p/U.pas"), "unit U;");
  struct Row {
    TEditorPage Page;
    TEditorWindowControlKind Expected;
  };
  for (const Row& Case : std::vector<Row>{{TEditorPage::FormDesigner, ewcFormDesigner},
                                          {TEditorPage::WelcomePage, ewcWelcomePage},
                                          {TEditorPage::FileHistory, ewcHistory},
                                          {TEditorPage::Disassembly, ewcCPUView},
                                          {TEditorPage::Editor, ewcCodeEditor}}) {
    SCOPED_TRACE(static_cast<int>(Case.Page));
    EditWindow()->ShowPage(Case.Page);
    EXPECT_EQ(TToolsAPIUtils::GetActiveEditorWindowControl(EditWindow()), Case.Expected);
  }
  // With the sync button the edit control stays last.
  EditWindow()->SetSyncButton(true);
  EXPECT_EQ(TToolsAPIUtils::GetActiveEditorWindowControl(EditWindow()), ewcCodeEditor);
  EditWindow()->SetSyncButton(false);
  // Another class, an empty panel, no panel, no window.
  QWidget Window;
  // The panel is found by its object name alone, so a plain widget named "EditorPanel" is enough.
  // While it has no children the answer is ewcOther.
  auto* Panel = new QWidget(&Window);
  Panel->setObjectName(QStringLiteral("EditorPanel"));
  EXPECT_EQ(TToolsAPIUtils::GetActiveEditorWindowControl(&Window), ewcOther);
  auto* Other = new QLabel(Panel);
  Other->setProperty(IDEClassNamesProperty, QStringLiteral("TStartPageFrame TFrame"));
  EXPECT_EQ(TToolsAPIUtils::GetActiveEditorWindowControl(&Window), ewcOther);
  auto* Designer = new QLabel(Panel);
  // The lower-case name still matches, so class names are compared without regard to case. The
  // unknown label is still a child of the panel; the one added later decides.
  Designer->setProperty(IDEClassNamesProperty, QStringLiteral("teditorformdesigner"));
  EXPECT_EQ(TToolsAPIUtils::GetActiveEditorWindowControl(&Window), ewcFormDesigner);
  QWidget NoPanel;
  EXPECT_EQ(TToolsAPIUtils::GetActiveEditorWindowControl(&NoPanel), ewcOther);
  EXPECT_EQ(TToolsAPIUtils::GetActiveEditorWindowControl(nullptr), ewcOther);
}

// Moves the focus around and asks each time whether it lies in the editor. The focus is taken to a
// tool window before each call that should bring it back, so that a positive answer cannot come
// from an earlier step.
TEST_F(OTAUtilsIDETest, EditorFocus) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/p/U.pas"), "unit U;\r\ninterface\r\n");
  Host.Ui().FocusEditor();
  EXPECT_TRUE(TToolsAPIUtils::IsEditorFocused());
  // A child of the edit control counts as the control.
  {
    // Lives in its own block, so that it is destroyed, and its focus given up, before the test
    // goes on.
    QLineEdit Child(EditWindow()->EditControl());
    Child.show();
    Child.setFocus();
    EXPECT_TRUE(TToolsAPIUtils::IsEditorFocused());
  }
  Host.Ui().FocusToolWindow();
  EXPECT_FALSE(TToolsAPIUtils::IsEditorFocused());
  // An edit control outside "EditorPanel" is not the editor.
  {
    QWidget Window;
    auto* Control = new QLineEdit(&Window);
    Control->setProperty(IDEClassNamesProperty, QStringLiteral("TEditControl"));
    Window.show();
    // The window must be the active one for its control to become the application's focus widget.
    // The assertion below makes sure of this, since the negative check would otherwise pass for
    // the wrong reason.
    QApplication::setActiveWindow(&Window);
    Control->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), Control);
    EXPECT_FALSE(TToolsAPIUtils::IsEditorFocused());
  }
  Host.Ui().FocusToolWindow();
  TToolsAPIUtils::FocusEditorView(Buffer->TopView());
  EXPECT_TRUE(TToolsAPIUtils::IsEditorFocused());
  kyx::test::SaveScreenshot(EditWindow(), QStringLiteral("TToolsAPIUtils-focused editor"));
  // Opening a buffer that is open already focuses its view too.
  Host.Ui().FocusToolWindow();
  // The path differs from the opened one in case only and must lead to the same buffer, not to a
  // second one.
  EXPECT_EQ(Utils().OpenSourceEditor(QStringLiteral("/P/u.PAS")), Buffer);
  EXPECT_TRUE(TToolsAPIUtils::IsEditorFocused());
}

TEST_F(OTAUtilsIDETest, CursorScreenPosition) {
  // Sixty lines give the cursor enough rows to be placed at the bottom edge of the control further
  // down.
  std::string Lines;
  for (int I = 0; I < 60; ++I) Lines += "line\r\n";
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/p/U.pas"), Lines);
  const auto View = Buffer->TopView();
  QWidget* Control = EditWindow()->EditControl();
  // A value that no successful call in this test is expected to give, so that a refused call can
  // be seen to leave the output alone.
  QPoint P(-7, -7);
  Host.Ui().FocusToolWindow();
  EXPECT_FALSE(TToolsAPIUtils::GetCursorScreenPosition(View, P));
  EXPECT_EQ(P, QPoint(-7, -7));
  EXPECT_FALSE(TToolsAPIUtils::GetCursorScreenPosition(nullptr, P));
  Host.Ui().FocusEditor();
  View->SetCursorPos({3, 2});
  ASSERT_TRUE(TToolsAPIUtils::GetCursorScreenPosition(View, P));
  const QFontMetrics Metrics(EditWindow()->EditControl()->EditorFont());
  const QPoint Caret = EditWindow()->EditControl()->CaretPosition();
  // The point lies just under the caret: 2 pixels to the right and one line lower. With a caret at
  // (16, 20), a font height of 15 and a leading of 1 it is (18, 36) in the control, then mapped to
  // the screen.
  EXPECT_EQ(P, Control->mapToGlobal(Caret + QPoint(2, Metrics.height() + Metrics.leading())));
  // On the bottom row the point stays inside the control.
  View->SetCursorPos({1, Control->height() / Metrics.height() + 1});
  ASSERT_TRUE(TToolsAPIUtils::GetCursorScreenPosition(View, P));
  const QPoint Local = Control->mapFromGlobal(P);
  EXPECT_EQ(Local.y(), Control->rect().bottom());
  EXPECT_TRUE(Control->rect().contains(Local));
}

TEST_F(OTAUtilsIDETest, StartSyncEditClicksTheSyncButton) {
  // Expects the tools exception with this exact text. An exception of another type is not caught
  // here and fails the test by itself.
  const auto Raises = [&] {
    try {
      Utils().StartSyncEdit();
      ADD_FAILURE() << "no exception";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), QStringLiteral("Cannot editor Sync Edit command."));
    }
  };
  Raises();  // no editor at all
  Host.OpenBuffer(QStringLiteral("/p/U.pas"), "unit U;");
  // Having an editor is not enough: the command is started through the button, so without the
  // button the call raises and the counter below stays at 0.
  Raises();
  EXPECT_EQ(Host.Counter(QStringLiteral("sync edits")), 0);
  EditWindow()->SetSyncButton(true);
  Utils().StartSyncEdit();
  EXPECT_EQ(Host.Counter(QStringLiteral("sync edits")), 1);
  EXPECT_TRUE(Host.Journal().contains(QStringLiteral("Editor SyncEdit U.pas")));
  EditWindow()->SetSyncButton(false);
}

// --- form editors ---

TEST_F(OTAUtilsIDETest, ModuleFormEditor) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/p/U.pas"), "unit U;");
  const auto Module = Utils().GetModuleServices()->FindModule(QStringLiteral("/p/U.pas"));
  ASSERT_NE(Module, nullptr);
  // A module without a form gives null, as does a null module, so callers can ask without checking
  // for a form first.
  EXPECT_EQ(TToolsAPIUtils::GetModuleFormEditor(Module), nullptr);
  EXPECT_EQ(TToolsAPIUtils::GetModuleFormEditor(nullptr), nullptr);
  kyx::ota::host::THostFormModel Model;
  Model.Root = {QStringLiteral("Form1"), QStringLiteral("TForm1"), true, QString()};
  // Attaching the form adds a form editor to the module that is already open; the module is
  // therefore asked again below without being looked up anew.
  ASSERT_NE(Host.Ui().AttachForm(Buffer, Model), nullptr);
  const auto Form = TToolsAPIUtils::GetModuleFormEditor(Module);
  ASSERT_NE(Form, nullptr);
  EXPECT_TRUE(Form->FileName().endsWith(QStringLiteral("U.dfm"), Qt::CaseInsensitive));
  // The source buffer stays the module's editor.
  EXPECT_EQ(TToolsAPIUtils::LookupModuleEditor(Module), Buffer);
}

// --- images and actions ---

TEST_F(OTAUtilsIDETest, MoveImagesToIDE) {
  // The IDE's list may hold images already. The call answers the index of the first image added,
  // so the expected values are built on this count.
  const int Before = Host.Ui().ImageCount();
  // Null and an empty list both answer 0. As 0 can also be a real index, the unchanged count is
  // what shows that nothing was added.
  EXPECT_EQ(Utils().MoveImagesToIDE(nullptr), 0);
  TImageList Empty;
  EXPECT_EQ(Utils().MoveImagesToIDE(&Empty), 0);
  EXPECT_EQ(Host.Ui().ImageCount(), Before);
  TImageList Images;
  Images.setObjectName(QStringLiteral("KyxImages"));
  for (const Qt::GlobalColor Color : {Qt::red, Qt::green, Qt::blue}) Images.Add(Square(Color));
  EXPECT_EQ(Utils().MoveImagesToIDE(&Images), Before);
  ASSERT_EQ(Host.Ui().ImageCount(), Before + 3);
  for (int I = 0; I < 3; ++I) {
    SCOPED_TRACE(I);
    // All three images share one name, made of a fixed prefix and the list's object name; they
    // differ by index, which is why the pixels are compared too.
    EXPECT_EQ(Host.Ui().ImageName(Before + I), QStringLiteral("KyxQuillion.KyxImages"));
    EXPECT_EQ(Host.Ui().Image(Before + I).pixelColor(8, 8), Images.Pixmap(I).toImage().pixelColor(8, 8));
  }
  // The add-in's copy of the IDE's list has the IDE's count and pictures, also after growth.
  TCustomImageList* IDEImages = Utils().GetIDEImageList();
  EXPECT_EQ(IDEImages->Count(), Host.Ui().ImageCount());
  // Moving the same list a second time adds its images again without looking for duplicates, so
  // the first new index is Before + 3 and the total becomes Before + 6.
  EXPECT_EQ(Utils().MoveImagesToIDE(&Images), Before + 3);
  // The list grows in place. Action lists hold a pointer to it, so a replacement object would
  // leave them with the old one.
  EXPECT_EQ(Utils().GetIDEImageList(), IDEImages);
  ASSERT_EQ(IDEImages->Count(), Before + 6);
  for (int I = 0; I < IDEImages->Count(); ++I) {
    SCOPED_TRACE(I);
    // Both sides are brought to the same size and pixel format first, because the IDE's images may
    // be kept in another form than the list's pixmaps.
    EXPECT_EQ(IDEImages->Pixmap(I).toImage().convertToFormat(QImage::Format_ARGB32).pixelColor(4, 4),
              Host.Ui().Image(I).scaled(16, 16).pixelColor(4, 4));
  }
}

TEST_F(OTAUtilsIDETest, MoveActionsToIDE) {
  // Declared first and so destroyed last. The lists on the stack are its children and leave it
  // when they end; an owner that ended before them would try to delete objects that are not on the
  // heap.
  QObject Owner;
  TImageList Images(&Owner);
  Images.setObjectName(QStringLiteral("CommandImages"));
  Images.Add(Square(Qt::yellow));
  Images.Add(Square(Qt::cyan));
  TActionList Actions(&Owner);
  Actions.SetImages(&Images);
  const QStringList Names{QStringLiteral("actFirst"), QStringLiteral("actSecond"), QStringLiteral("actThird")};
  for (const QString& Name : Names) {
    auto* Action = new TAction(&Actions);
    Action->setObjectName(Name);
    Action->SetCategory(QStringLiteral("Kyx"));
  }
  const int Before = Host.Ui().ImageCount();
  const int ActionsBefore = Utils().GetIDEActionList()->ActionCount();
  // The answer is the index at which the list's images begin in the IDE, the amount by which an
  // image index of the old list has to be shifted.
  EXPECT_EQ(Utils().MoveActionsToIDE(&Actions), Before);
  EXPECT_EQ(Host.Ui().ImageCount(), Before + 2);
  // The action list now uses the add-in's copy of the IDE's images, so that shifted indices and
  // the list they refer to belong together.
  EXPECT_EQ(Actions.Images(), Utils().GetIDEImageList());
  const auto IDEActions = Utils().GetIDEActionList();
  EXPECT_EQ(IDEActions->ActionCount(), ActionsBefore + 3);
  for (const QString& Name : Names) {
    SCOPED_TRACE(Name.toStdString());
    // The moved actions are found in the IDE by their object names and must have kept their
    // category.
    QAction* Found = IDEActions->FindAction(Name);
    ASSERT_NE(Found, nullptr);
    EXPECT_EQ(IDEActions->ActionCategory(Found), QStringLiteral("Kyx"));
  }
  // Nothing went into the menus.
  EXPECT_TRUE(Host.Leftovers().filter(QStringLiteral("menu item")).isEmpty());
  // An empty list adds nothing and answers 0.
  TActionList NoActions(&Owner);
  EXPECT_EQ(Utils().MoveActionsToIDE(&NoActions), 0);
  EXPECT_EQ(Utils().MoveActionsToIDE(nullptr), 0);
  EXPECT_EQ(IDEActions->ActionCount(), ActionsBefore + 3);
}

}  // namespace
