// Double-clicks in marked edit windows: reported once, with the widget under the mouse, never
// consumed; the filter lives exactly while the manager is enabled and a marker exists.
#include "PlatformToolsAPI/HostTestSupport.h"

#include "IDEExplorer/DelphiIDE/KyxEditorHooks.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/ToolsAPI/NTAServices.h"
#include "World/DebugLog.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace kyx::test {
namespace {

// A widget that counts the double-clicks it receives.
class TClickTarget final : public QWidget {
 public:
  using QWidget::QWidget;
  int Received = 0;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* Event) override {
    ++Received;
    Event->ignore();  // goes on to the parents as well
  }
};

// A top-level window carrying the edit window's IDE class, with one child to click in.
struct TEditWindowStandIn {
  TEditWindowStandIn() : Window(std::make_unique<QWidget>()) {
    Window->setProperty(ota::IDEClassNamesProperty, QStringLiteral("TEditWindow"));
    auto* Layout = new QVBoxLayout(Window.get());
    Child = new TClickTarget(Window.get());
    Child->setObjectName(QStringLiteral("Editor"));
    Child->setMinimumSize(200, 100);
    Layout->addWidget(Child);
    Window->resize(240, 160);
    Window->show();
  }
  // Owns the whole widget tree. Child is a plain pointer to a widget that Qt deletes together with
  // its parent window.
  std::unique_ptr<QWidget> Window;
  TClickTarget* Child = nullptr;
};

// Starts the hooks on top of the running host and records each report as the sender's object name.
// TearDown goes in reverse order, so the hooks are gone before the host's windows are.
class EditorHooksTest : public THostTest {
 protected:
  void SetUp() override {
    THostTest::SetUp();
    EditorHooksStartUp();
    // A null sender is recorded as "nil", so a report without a widget shows up in the comparison
    // instead of crashing the test.
    EditorHookManager()->OnDblClick = [this](QWidget* Sender) { Reports << (Sender != nullptr ? Sender->objectName() : QStringLiteral("nil")); };
  }
  void TearDown() override {
    EditorHooksShutDown();
    THostTest::TearDown();
  }
  static void DoubleClick(QWidget* Widget, Qt::MouseButton Button = Qt::LeftButton) {
    QTest::mouseDClick(Widget, Button, Qt::NoModifier, Widget->rect().center());
  }

  QStringList Reports;
};

TEST_F(EditorHooksTest, ADoubleClickInAMarkedEditWindowReportsTheWidgetOnce) {
  TKyxEditorHookManager* Manager = EditorHookManager();
  QWidget* EditWindow = Host.Ui().EditWindow();
  // Marking the same window twice must leave one hook. A marker alone does not install the filter,
  // which also needs the manager to be enabled.
  CheckEditorHook(EditWindow);
  CheckEditorHook(EditWindow);
  EXPECT_EQ(Manager->Hooks().size(), 1u);
  EXPECT_FALSE(Manager->Installed());
  Manager->SetEnabled(true);
  EXPECT_TRUE(Manager->Installed());
  EditWindow->show();
  DoubleClick(Host.Ui().EditWindow()->EditControl());
  // A single entry shows that the click is not reported again for the parent widgets or for the
  // repeated marking.
  EXPECT_EQ(Reports, QStringList{QStringLiteral("Editor")});
}

TEST_F(EditorHooksTest, NoReportOutsideAMarkedWindowWithAnotherButtonOrWhileDisabled) {
  // The marked window stays open throughout, so the filter is installed while the other clicks are
  // made. Their silence is therefore due to the window or the button, not to a missing filter.
  TEditWindowStandIn Marked;
  CheckEditorHook(Marked.Window.get());
  TEditWindowStandIn Unmarked;
  Unmarked.Child->setObjectName(QStringLiteral("Tool"));
  EditorHookManager()->SetEnabled(true);
  DoubleClick(Unmarked.Child);
  DoubleClick(Host.Ui().FocusToolWindow());
  DoubleClick(Marked.Child, Qt::RightButton);
  EXPECT_TRUE(Reports.isEmpty()) << Reports.join(QLatin1Char(',')).toStdString();
  DoubleClick(Marked.Child);
  EXPECT_EQ(Reports, QStringList{QStringLiteral("Editor")});
  EditorHookManager()->SetEnabled(false);
  EXPECT_FALSE(EditorHookManager()->Installed());
  DoubleClick(Marked.Child);
  EXPECT_EQ(Reports.size(), 1);
  // Every click reached the widget.
  EXPECT_EQ(Marked.Child->Received, 3);
}

// The install and uninstall messages are collected along the way, so the test sees the number and
// order of changes as well as the state after each step.
TEST_F(EditorHooksTest, TheFilterFollowsTheMarkedWindows) {
  QStringList Lines;
  SetDebugLogHook([&Lines](const QString& Msg) {
    if (Msg.startsWith(QStringLiteral("Editor GetMessage Hook"))) Lines << Msg;
  });
  const bool OldBlock = BlockDebugOutput.exchange(false);
  TKyxEditorHookManager* Manager = EditorHookManager();
  // Enabling comes first here, with no marker yet, so nothing is installed until the first window
  // is marked.
  Manager->SetEnabled(true);
  EXPECT_FALSE(Manager->Installed());
  auto First = std::make_unique<TEditWindowStandIn>();
  CheckEditorHook(First->Window.get());
  EXPECT_TRUE(Manager->Installed());
  First.reset();  // the last marked window closes
  EXPECT_FALSE(Manager->Installed());
  EXPECT_TRUE(Manager->Hooks().empty());
  TEditWindowStandIn Second;
  CheckEditorHook(Second.Window.get());
  EXPECT_TRUE(Manager->Installed());
  DoubleClick(Second.Child);
  EXPECT_EQ(Reports.size(), 1);
  // Disabling has to come before the log hook is removed, otherwise the last uninstall message
  // would be lost and only three lines collected.
  Manager->SetEnabled(false);
  BlockDebugOutput = OldBlock;
  SetDebugLogHook({});
  // The pairs have different ends: the first uninstall comes from the marked window being
  // destroyed, the second from disabling while Second is still open.
  EXPECT_EQ(Lines, (QStringList{QStringLiteral("Editor GetMessage Hook installed"), QStringLiteral("Editor GetMessage Hook uninstalled"),
                                QStringLiteral("Editor GetMessage Hook installed"), QStringLiteral("Editor GetMessage Hook uninstalled")}));
}

TEST_F(EditorHooksTest, AThrowingReportStillLetsTheWidgetHaveTheClick) {
  TEditWindowStandIn Marked;
  CheckEditorHook(Marked.Window.get());
  EditorHookManager()->SetEnabled(true);
  int Calls = 0;
  // Replaces the fixture's handler, so Reports stays empty and Calls does the counting. The
  // exception must stop inside the hook code, because the widget still has to receive its click.
  EditorHookManager()->OnDblClick = [&Calls](QWidget*) {
    ++Calls;
    throw Exception(QStringLiteral("report failed"));
  };
  DoubleClick(Marked.Child);
  EXPECT_EQ(Calls, 1);
  EXPECT_EQ(Marked.Child->Received, 1);
}

TEST_F(EditorHooksTest, TheShutDownTakesEveryMarkerAndTheFilter) {
  TEditWindowStandIn Marked;
  CheckEditorHook(Marked.Window.get());
  CheckEditorHook(Host.Ui().EditWindow());
  EditorHookManager()->SetEnabled(true);
  // The fixture's TearDown calls this again, so a second shutdown with no manager left has to be
  // harmless.
  EditorHooksShutDown();
  EXPECT_EQ(Marked.Window->findChild<TKyxEditorHook*>(), nullptr);
  EXPECT_EQ(Host.Ui().EditWindow()->findChild<TKyxEditorHook*>(), nullptr);
  EXPECT_EQ(EditorHookManager(), nullptr);
  DoubleClick(Marked.Child);
  EXPECT_TRUE(Reports.isEmpty());
  EXPECT_EQ(Marked.Child->Received, 1);
}

}  // namespace
}  // namespace kyx::test
