// The editor windows' decorations with the whole add-in in the stand-in IDE: each edit window
// decorated once with its strip of the entity insight bar and the standard tools, the bar of the
// window in front showing the entity at the cursor and the other inactive, the strip hiding
// while a window shows its form, the context menu, the member search command, the search box's
// identifier list, the Toggle Form/Unit hook and its retries, the options' registry values, and
// the shut-down leaving nothing in the host.
#include "IDEExplorer/EntityInsight/DelphiEditorDecorators.h"

#include "Kyx_BDS.h"
#include "KyxHostWindow.h"
#include "KyxLibrary.h"

#include "PlatformToolsAPI/HostTestSupport.h"

#include "Common/Kyx.Explorer.Types.h"
#include "Engine/CodeItems.h"
#include "IDEExplorer/CursorIndicator/CursorIndicators.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/JarnexDM.h"
#include "IDEExplorer/DelphiIDE/JarnexExpert.h"
#include "IDEExplorer/DelphiIDE/KyxStartupSteps.h"
#include "IDEExplorer/EntityInsight/Kyx.EditorTools.Frame.h"
#include "IDEExplorer/EntityInsight/Kyx.EntityInsight.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostKeyboard.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Controls/ComCtrlsEx.Buttons.h"
#include "Controls/Kyx.ToolbarHelper.h"
#include "Platform/Windows/Registry.h"
#include "Storage/Kyx.Toolbar.Config.Form.h"
#include "ToolsApi/OTAUtils.h"
#include "World/Timers.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace kyx::test {
namespace {

using namespace kyx::ota;
using namespace kyx::ota::host;

const QString ConfigKey = QStringLiteral("\\Software\\Torvel Software\\Kyx\\15.0\\Editor\\BDS 23");

const char* const UnitA =
    "unit UnitA;\r\n"
    "\r\n"
    "interface\r\n"
    "\r\n"
    "type\r\n"
    "  TAlpha = class\r\n"
    "  public\r\n"
    "    procedure Run;\r\n"
    "  end;\r\n"
    "\r\n"
    "implementation\r\n"
    "\r\n"
    "procedure TAlpha.Run;\r\n"
    "begin\r\n"
    "end;\r\n"
    "\r\n"
    "end.\r\n";

const char* const UnitB =
    "unit UnitB;\r\n"
    "\r\n"
    "interface\r\n"
    "\r\n"
    "type\r\n"
    "  TBeta = class\r\n"
    "  public\r\n"
    "    procedure Walk;\r\n"
    "  end;\r\n"
    "\r\n"
    "implementation\r\n"
    "\r\n"
    "procedure TBeta.Walk;\r\n"
    "begin\r\n"
    "end;\r\n"
    "\r\n"
    "end.\r\n";

// Runs the event loop (which goes idle between events) until Done holds or about two seconds
// passed.
bool WaitFor(const std::function<bool()>& Done, int TimeoutMs = 2000) {
  QElapsedTimer Clock;
  Clock.start();
  while (!Done()) {
    if (Clock.elapsed() > TimeoutMs) return false;
    QEventLoop Loop;
    QTimer::singleShot(10, &Loop, &QEventLoop::quit);
    Loop.exec();
  }
  return true;
}

int DecoratorCount(QWidget* Window) {
  return int(Window->findChildren<TKyxDelphiEditorDecorator*>(QString(), Qt::FindDirectChildrenOnly).size());
}

TKyxDelphiEditorDecorator* DecoratorOf(QWidget* Window) {
  return Window->findChild<TKyxDelphiEditorDecorator*>(QStringLiteral("TEditorDecoratorInstances"),
                                                       Qt::FindDirectChildrenOnly);
}

QStringList Items(const QComboBox* Box) {
  QStringList Result;
  for (int i = 0; i < Box->count(); ++i) Result << Box->itemText(i);
  return Result;
}

class EditorDecoratorTest : public THostTest {
 protected:
  void SetUp() override {
    THostTest::SetUp();
    for (const TRegRootKey Root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      TRegistry Reg;
      Reg.SetRootKey(Root);
      Reg.DeleteKey(QStringLiteral("\\Software"));
    }
    ClearFailingStartupStep();
    ResetAddinSubsystems();
    SavedForce = ForceExplorerVisible;
  }
  void TearDown() override {
    if (Terminate) Terminate();
    FinalizeWizard();
    ClearFailingStartupStep();
    ResetAddinSubsystems();
    ForceExplorerVisible = SavedForce;
    THostTest::TearDown();
  }

  // Opens UnitA in the main window, starts the add-in, then opens UnitB in a second window.
  void StartWithTwoWindows() {
    BufferA = Host.OpenBuffer(QStringLiteral("UnitA.pas"), UnitA);
    Main = Host.Ui().EditWindow();
    Main->resize(700, 360);
    Main->show();
    ASSERT_TRUE(Enter());
    BufferB = Host.OpenBuffer(QStringLiteral("UnitB.pas"), UnitB);
    Second = Host.Ui().OpenEditWindow(BufferB);
    ASSERT_NE(Second, nullptr);
    Second->resize(700, 360);
    Second->show();
    // The main window shows UnitA again.
    Host.SwitchTo(BufferA);
    QCoreApplication::processEvents();
    // The data module decorates the current window when its module is known; the test asks
    // for it in any case.
    AddinSubsystems().Decorations()->CheckEditorWindow(Second);
  }

  bool Enter() { return KyxInitWizard(Host.Services(), Terminate, ideBDS23); }
  void Finish() {
    Terminate();
    Terminate = nullptr;
  }

  // Puts the cursor of Buffer's top view on Line, column Column.
  static void PlaceCursor(const std::shared_ptr<IOTAEditBuffer>& Buffer, int Line, int Column) {
    Buffer->TopView()->SetCursorPos(TOTAEditPos{std::int16_t(Column), Line});
  }

  ota::TWizardTerminateProc Terminate = nullptr;
  std::function<void()> SavedForce;
  std::shared_ptr<IOTAEditBuffer> BufferA;
  std::shared_ptr<IOTAEditBuffer> BufferB;
  THostEditWindow* Main = nullptr;
  THostEditWindow* Second = nullptr;
};

TEST_F(EditorDecoratorTest, EveryEditWindowIsDecoratedOnceAndTheShutDownLeavesNothing) {
  StartWithTwoWindows();
  TEditorDecoratorInstances* List = EditorDecoratorInstances();
  ASSERT_NE(List, nullptr);
  EXPECT_EQ(EntityInsightController().get(), static_cast<IEntityInsightController*>(List));
  // A second check adds nothing.
  AddinSubsystems().Decorations()->CheckEditorWindow(Main);
  AddinSubsystems().Decorations()->CheckEditorWindow(Second);
  EXPECT_EQ(DecoratorCount(Main), 1);
  EXPECT_EQ(DecoratorCount(Second), 1);
  EXPECT_EQ(List->Count(), 2);
  for (THostEditWindow* Window : {Main, Second}) {
    TKyxDelphiEditorDecorator* Decorator = DecoratorOf(Window);
    ASSERT_NE(Decorator, nullptr);
    TEditorToolsFrame* Frame = Decorator->ToolsFrame();
    ASSERT_NE(Frame, nullptr);
    // The strip sits at the top of the code panel, above the editor panel.
    EXPECT_EQ(Frame->parentWidget(), Window->CodePanel());
    EXPECT_EQ(Window->CodePanel()->layout()->indexOf(Frame), 0);
    EXPECT_FALSE(Frame->isHidden());
    EXPECT_EQ(Decorator->EntityInsight()->Toolbar(), Frame->tlbEntityInsight);
    EXPECT_GT(Decorator->EntityInsight()->Count(), 0);
    // The standard tools: the member search bar, the debug button and the commands.
    ASSERT_NE(Decorator->SearchEdit(), nullptr);
    EXPECT_NE(Frame->tlbStandardTools->findChild<QWidget*>(QStringLiteral("SearchBar")), nullptr);
    EXPECT_NE(Frame->tlbStandardTools->findChild<QWidget*>(QStringLiteral("DEBUGBtn")), nullptr);
    EXPECT_GT(Frame->tlbStandardTools->ButtonCount(), 3);
    EXPECT_TRUE(Frame->tlbStandardTools->AutoSize());
    EXPECT_EQ(Frame->tlbStandardTools->windowTitle(), QStringLiteral("Kyx standard commands"));
    ASSERT_NE(Decorator->SearchBoxEnhancement(), nullptr);
    EXPECT_EQ(Window->SearchBox()->maxVisibleItems(), 32);
  }
  const int BoxItemsBefore = Main->SearchBox()->count();
  QPointer<TEditorToolsFrame> Frame = DecoratorOf(Main)->ToolsFrame();

  Finish();
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(EditorDecoratorInstances(), nullptr);
  EXPECT_EQ(EditorDecoratorOptions(), nullptr);
  EXPECT_TRUE(Frame.isNull());
  EXPECT_EQ(DecoratorCount(Main), 0);
  EXPECT_EQ(Main->SearchBox()->maxVisibleItems(), 8);
  EXPECT_EQ(Main->SearchBox()->count(), BoxItemsBefore);
  // Nothing of the decorations runs later.
  QTest::qWait(300);
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();
}

TEST_F(EditorDecoratorTest, OnlyTheBarOfTheWindowInFrontShowsTheEntityAtTheCursor) {
  StartWithTwoWindows();
  TEntityInsightHost* HostA = DecoratorOf(Main)->EntityInsight();
  TEntityInsightHost* HostB = DecoratorOf(Second)->EntityInsight();
  const auto Selected = [](TEntityInsightHost* Bar) {
    return Bar->Selection()->Count() == 1 ? static_cast<TCodeItem*>(Bar->Selection()->Get(0))->Name() : QString();
  };
  // A bar in the inactive state offers no name to edit.
  const auto Active = [](TEntityInsightHost* Bar) { return Bar->FindAttribute<TKyxNameAttribute>()->EditEnabled(); };
  // The tracker samples the cursor until the top module's parse is in step.
  const auto Shows = [&](TEntityInsightHost* Bar, const QString& Name) {
    return WaitFor([&] {
      CurrentEntityTracker()->UpdateCurrentEntity();
      return Selected(Bar) == Name && Active(Bar);
    });
  };
  // UnitB's window is in front; its cursor goes to the method (the tracker samples it).
  Host.Ui().FocusEditor(Second);
  PlaceCursor(BufferB, 13, 15);
  ASSERT_TRUE(Shows(HostB, QStringLiteral("Walk"))) << Selected(HostB).toStdString();
  EXPECT_FALSE(Active(HostA));
  // The other window in front: the roles swap.
  Host.Ui().FocusEditor(Main);
  Host.SwitchTo(BufferA);
  PlaceCursor(BufferA, 13, 15);
  ASSERT_TRUE(Shows(HostA, QStringLiteral("Run"))) << Selected(HostA).toStdString();
  EXPECT_FALSE(Active(HostB));
  // A provider that is not current is ignored.
  TEditorDecoratorInstances* List = EditorDecoratorInstances();
  List->UpdateEntityInsight(NullEntityInsightProvider(), nullptr, true);
  EXPECT_TRUE(Active(HostA));
  EXPECT_EQ(HostA->FindAttribute<TKyxNameAttribute>()->Edit()->currentText(), QStringLiteral("TAlpha.Run"));
  // An undetermined report from the current provider: the top bar shows no name.
  List->UpdateEntityInsight(List->GetInsightProvider(), nullptr, true);
  EXPECT_EQ(HostA->FindAttribute<TKyxNameAttribute>()->Edit()->currentText(), QString());
}

TEST_F(EditorDecoratorTest, TheStripHidesWhileTheWindowShowsItsFormUnlessAutoHideIsOff) {
  StartWithTwoWindows();
  TEditorToolsFrame* Frame = DecoratorOf(Main)->ToolsFrame();
  ASSERT_FALSE(Frame->isHidden());
  Main->ShowPage(TEditorPage::FormDesigner);
  ASSERT_TRUE(WaitFor([&] { return Frame->isHidden(); }));
  EXPECT_FALSE(DecoratorOf(Main)->DockZonesVisible());
  EXPECT_FALSE(DecoratorOf(Second)->ToolsFrame()->isHidden()) << "the other window shows code";
  Main->ShowPage(TEditorPage::Editor);
  ASSERT_TRUE(WaitFor([&] { return !Frame->isHidden(); }));
  // The welcome page hides it too, and realigns once more after 10 ms.
  Main->ShowPage(TEditorPage::WelcomePage);
  ASSERT_TRUE(WaitFor([&] { return Frame->isHidden(); }));
  EXPECT_EQ(DecoratorOf(Main)->RealignTimer()->Interval(), 10);
  EXPECT_TRUE(DecoratorOf(Main)->RealignTimer()->Enabled());
  Main->ShowPage(TEditorPage::Editor);
  ASSERT_TRUE(WaitFor([&] { return !Frame->isHidden(); }));

  // Without the automatic hiding the strip stays.
  EditorDecoratorOptions()->SetAutoHideDockZones(false);
  EXPECT_FALSE(EditorDecoratorInstances()->AutoHideDockZones());
  Main->ShowPage(TEditorPage::FormDesigner);
  QTest::qWait(50);
  EXPECT_FALSE(Frame->isHidden());
  // Switched on again, the next idle hides it.
  EditorDecoratorOptions()->SetAutoHideDockZones(true);
  EXPECT_TRUE(WaitFor([&] { return Frame->isHidden(); }));
}

TEST_F(EditorDecoratorTest, TheContextMenuHidesShowsAndCustomisesTheBars) {
  StartWithTwoWindows();
  TKyxDelphiEditorDecorator* Decorator = DecoratorOf(Main);
  TEditorToolsFrame* Frame = Decorator->ToolsFrame();
  QMenu* Popup = Decorator->CustomizePopup();
  ASSERT_NE(Popup, nullptr);
  QStringList Captions;
  for (const QAction* Item : Popup->actions()) Captions << (Item->isSeparator() ? QStringLiteral("-") : Item->text());
  EXPECT_EQ(Captions, (QStringList{QStringLiteral("Customize..."), QStringLiteral("Hide"), QStringLiteral("Tool bars"),
                                   QStringLiteral("-"), QStringLiteral("Cancel")}));
  QMenu* Toolbars = Decorator->ToolbarsItem()->menu();
  ASSERT_NE(Toolbars, nullptr);
  EXPECT_EQ(Decorator->ToolbarItems(etkStandardTools)->text(), QStringLiteral("Standard tool bar"));
  EXPECT_EQ(Decorator->ToolbarItems(etkEntityInsightbar)->text(), QStringLiteral("Vadudo Zadiruv bar"));

  // "Customize..." only over the standard tools.
  const QPoint At = Frame->mapToGlobal(QPoint(20, 10));
  Decorator->PopupCustomizeMenu(Frame->tlbEntityInsight, At);
  EXPECT_FALSE(Decorator->CustomizeItem()->isEnabled());
  Popup->hide();
  Decorator->PopupCustomizeMenu(Frame->tlbStandardTools, At);
  EXPECT_TRUE(Decorator->CustomizeItem()->isEnabled());
  // ... where it opens the configuration dialog on the bar's pool.
  QStringList DialogNames;
  QTimer::singleShot(0, [&] {
    if (auto* Dialog = qobject_cast<TToolbarConfigForm*>(QApplication::activeModalWidget())) {
      DialogNames = Dialog->CurrentNames();
      Dialog->reject();
    }
  });
  Decorator->CustomizeItem()->trigger();
  Popup->hide();
  EXPECT_TRUE(DialogNames.contains(QStringLiteral("SearchBar"))) << DialogNames.join(u',').toStdString();
  EXPECT_TRUE(DialogNames.contains(QStringLiteral("DEBUGBtn")));

  // "Hide" on each bar: the frame goes, in every window.
  Decorator->PopupCustomizeMenu(Frame->tlbStandardTools, At);
  Decorator->HideItem()->trigger();
  Popup->hide();
  EXPECT_TRUE(Frame->tlbStandardTools->isHidden());
  EXPECT_FALSE(Frame->isHidden());
  Decorator->PopupCustomizeMenu(Frame->tlbEntityInsight, At);
  Decorator->HideItem()->trigger();
  Popup->hide();
  EXPECT_TRUE(Frame->isHidden());
  EXPECT_TRUE(DecoratorOf(Second)->ToolsFrame()->isHidden());
  EXPECT_TRUE(EditorDecoratorOptions()->VisibleToolbars().IsEmpty());
  // "Tool bars" offers both, unchecked.
  Decorator->ToolbarsPopup();
  for (const TEditorToolbarKind Kind : EditorToolbarKinds) {
    EXPECT_FALSE(Decorator->ToolbarItems(Kind)->isChecked());
    EXPECT_TRUE(Decorator->ToolbarItems(Kind)->isEnabled());
  }
  // Choosing one shows it again.
  Decorator->ToolbarItems(etkEntityInsightbar)->trigger();
  EXPECT_FALSE(Frame->isHidden());
  EXPECT_FALSE(Frame->tlbEntityInsight->isHidden());
  EXPECT_TRUE(Frame->tlbStandardTools->isHidden());
  Decorator->ToolbarItems(etkStandardTools)->trigger();
  Decorator->ToolbarsPopup();
  EXPECT_TRUE(Decorator->ToolbarItems(etkStandardTools)->isChecked());
  EXPECT_TRUE(Decorator->ToolbarItems(etkEntityInsightbar)->isChecked());
}

TEST_F(EditorDecoratorTest, TheContextMenuScreenshotWithToolBarsOpen) {
  StartWithTwoWindows();
  TKyxDelphiEditorDecorator* Decorator = DecoratorOf(Main);
  TEditorToolsFrame* Frame = Decorator->ToolsFrame();
  EditorDecoratorOptions()->SetVisibleToolbars(TEditorToolbarKinds{etkEntityInsightbar});
  QMenu* Popup = Decorator->CustomizePopup();
  Decorator->PopupCustomizeMenu(Frame->tlbEntityInsight, Frame->mapToGlobal(QPoint(40, 12)));
  ASSERT_TRUE(Popup->isVisible());
  QMenu* Toolbars = Decorator->ToolbarsItem()->menu();
  const QRect ItemRect = Popup->actionGeometry(Decorator->ToolbarsItem());
  Popup->setActiveAction(Decorator->ToolbarsItem());
  Toolbars->popup(Popup->mapToGlobal(ItemRect.topRight()));
  ASSERT_TRUE(WaitFor([&] { return Toolbars->isVisible(); }));
  EXPECT_TRUE(Decorator->ToolbarItems(etkEntityInsightbar)->isChecked());
  EXPECT_FALSE(Decorator->ToolbarItems(etkStandardTools)->isChecked());
  // The strip, the menu below the click and "Tool bars" open beside it.
  const QPixmap Strip = Main->grab();
  const QPixmap Menu = Popup->grab();
  const QPixmap Sub = Toolbars->grab();
  const QPoint MenuAt(40, Frame->mapTo(Main, QPoint(0, 0)).y() + 12);
  QPixmap Picture(std::max(Strip.width(), MenuAt.x() + Menu.width() + Sub.width()),
                  std::max(Strip.height(), MenuAt.y() + Menu.height() + Sub.height()));
  Picture.fill(Qt::white);
  {
    QPainter Painter(&Picture);
    Painter.drawPixmap(0, 0, Strip);
    Painter.drawPixmap(MenuAt, Menu);
    Painter.drawPixmap(MenuAt + QPoint(ItemRect.right(), ItemRect.top()), Sub);
  }
  SaveScreenshot(Picture, QStringLiteral("TEditorToolsFrame-menu"));
  Toolbars->hide();
  Popup->hide();
}

TEST_F(EditorDecoratorTest, TheEditorSearchBarCommandFocusesTheMemberSearchOfTheWindowInFront) {
  StartWithTwoWindows();
  Host.Ui().FocusEditor(Second);
  AddinSubsystems().Decorations()->FocusMemberSearch();
  ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == DecoratorOf(Second)->SearchEdit(); }));
  Host.Ui().FocusEditor(Main);
  AddinSubsystems().Decorations()->FocusMemberSearch();
  ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == DecoratorOf(Main)->SearchEdit(); }));
}

// The search box of the main window on a unit with many identifiers.
class EditorSearchBoxTest : public EditorDecoratorTest {
 protected:
  void SetUp() override {
    EditorDecoratorTest::SetUp();
    StartWithTwoWindows();
    Box = Main->SearchBox();
    Box->Remember(QStringLiteral("older"));
    Box->Remember(QStringLiteral("newest"));
    // UnitC in the main window, which is in front.
    BufferC = Host.OpenBuffer(QStringLiteral("UnitC.pas"),
                              "unit Zulu;\r\ninterface\r\nuses Mike, Alpha, Mike;\r\nvar Kilo: Integer;\r\n"
                              "implementation\r\nend.\r\n");
    Host.Ui().FocusEditor(Main);
    EditorDecoratorOptions()->SetIDESearchIdentLimit(3);
    // The cursor indicator's measurement at start-up focuses the editor: it is over before a
    // test puts the focus in the box.
    if (const TCursorIndicatorServices* Indicator = CursorIndicatorServicesIfExists()) {
      ASSERT_TRUE(WaitFor([&] { return !Indicator->CalibrationPending(); }));
    }
  }
  void TearDown() override {
    Box->hidePopup();
    EditorDecoratorTest::TearDown();
  }

  THostSearchBox* Box = nullptr;
  std::shared_ptr<IOTAEditBuffer> BufferC;
};

TEST_F(EditorSearchBoxTest, TheListHoldsTheFirstDistinctIdentifiersSortedWithTheHistory) {
  ASSERT_EQ(Host.Ui().CurrentEditWindow(), Main);
  Box->setEditText(QStringLiteral("typed"));
  Box->showPopup();
  // The identifier tokens in source order: unit, Zulu, interface (then uses, Mike, ...).
  EXPECT_EQ(Items(Box), (QStringList{QStringLiteral("interface"), QStringLiteral("newest"), QStringLiteral("older"),
                                     QStringLiteral("unit"), QStringLiteral("Zulu")}));
  EXPECT_EQ(Box->currentText(), QStringLiteral("typed"));
  // Closed without a choice: the history as it was.
  Box->hidePopup();
  EXPECT_EQ(Items(Box), (QStringList{QStringLiteral("typed"), QStringLiteral("newest"), QStringLiteral("older")}));
}

TEST_F(EditorSearchBoxTest, ChoosingAnEntryByMouseSearchesAfterTenMillisecondsButNotWithEnterHeld) {
  Box->setFocus();
  ASSERT_TRUE(WaitFor([&] { return Box->hasFocus(); }));
  Box->setEditText(QString());
  const int SearchesBefore = Host.Counter(QStringLiteral("searches"));
  Box->showPopup();
  Box->setCurrentIndex(Box->findText(QStringLiteral("Zulu")));
  Box->hidePopup();
  // The chosen text on top of the history, and in the box.
  EXPECT_EQ(Items(Box), (QStringList{QStringLiteral("Zulu"), QStringLiteral("newest"), QStringLiteral("older")}));
  EXPECT_EQ(Box->currentText(), QStringLiteral("Zulu"));
  TOneShotTimer* Timer = DecoratorOf(Main)->SearchBoxEnhancement()->InvokeSearchTimer();
  EXPECT_EQ(Timer->Interval(), 10);
  // The close-up started the search timer. A desktop gives the activation back to the box's
  // window as the list closes; offscreen that comes late or not at all, so the test gives it
  // back before the timer runs.
  ASSERT_TRUE(Timer->Enabled());
  Timer->SetEnabled(false);
  Box->window()->activateWindow();
  Box->setFocus();
  ASSERT_TRUE(WaitFor([&] { return Box->hasFocus(); }));
  EXPECT_EQ(Host.Counter(QStringLiteral("searches")), SearchesBefore);
  Timer->SetEnabled(true);
  ASSERT_TRUE(WaitFor([&] { return Host.Counter(QStringLiteral("searches")) == SearchesBefore + 1; }));

  // With Enter held the box searches itself: no second search.
  Host.Ui().Keyboard().SetKeyDown(Qt::Key_Return);
  Box->showPopup();
  Box->setCurrentIndex(Box->findText(QStringLiteral("interface")));
  Box->hidePopup();
  Host.Ui().Keyboard().SetKeyDown(0);
  QTest::qWait(60);
  EXPECT_EQ(Host.Counter(QStringLiteral("searches")), SearchesBefore + 1);
  EXPECT_EQ(Box->currentText(), QStringLiteral("interface"));
}

TEST_F(EditorSearchBoxTest, TheEnhancementOffOrALimitOfZeroLeavesTheBoxUntouched) {
  const QStringList History = Items(Box);
  EditorDecoratorOptions()->SetIDESearchIdentLimit(0);
  Box->showPopup();
  EXPECT_EQ(Items(Box), History);
  Box->hidePopup();
  EXPECT_EQ(Items(Box), History);

  EditorDecoratorOptions()->SetIDESearchIdentLimit(3);
  EditorDecoratorOptions()->SetEnhanceIDESearch(false);
  EXPECT_EQ(DecoratorOf(Main)->SearchBoxEnhancement(), nullptr);
  EXPECT_EQ(Box->maxVisibleItems(), 8);
  EXPECT_FALSE(Box->OnDropDown());
  Box->showPopup();
  EXPECT_EQ(Items(Box), History);
  Box->hidePopup();
  EditorDecoratorOptions()->SetEnhanceIDESearch(true);
  EXPECT_NE(DecoratorOf(Main)->SearchBoxEnhancement(), nullptr);
  EXPECT_EQ(Box->maxVisibleItems(), 32);
}

TEST_F(EditorDecoratorTest, ToggleFormUnitIsHookedOnceTheActionExistsAndBringsTheRightWindowForward) {
  // An IDE that makes the action late: the hook retries every 250 ms, after 40 tries every 5 s.
  Host.Ui().RemoveHostAction(QStringLiteral("ViewToggleFormCommand"));
  StartWithTwoWindows();
  TEditorDecoratorInstances* List = EditorDecoratorInstances();
  ASSERT_NE(List->HookTimer(), nullptr);
  EXPECT_EQ(List->HookTimer()->Interval(), 250);
  ASSERT_TRUE(WaitFor([&] { return List->HookTries() >= 1; }));
  while (List->HookTries() < 40) List->HookTimerTick();
  EXPECT_EQ(List->HookTimer()->Interval(), 250);
  List->HookTimerTick();
  EXPECT_EQ(List->HookTimer()->Interval(), 5000);
  EXPECT_FALSE(List->ToggleFormHooked());

  Host.Ui().AddToggleFormAction();
  List->HookTimerTick();
  ASSERT_TRUE(List->ToggleFormHooked());
  QStringList Forced;
  ForceExplorerVisible = [&] { Forced << QStringLiteral("explorer"); };
  THostFormModel Form;
  Form.Root = {QStringLiteral("Form1"), QStringLiteral("TForm1"), true, QString()};
  Host.Ui().AttachForm(BufferA, Form);
  Host.Ui().FocusEditor(Main);
  QWidget* Focused = QApplication::focusWidget();
  QAction* Toggle = Host.Ui().FindAction(QStringLiteral("ViewToggleFormCommand"));
  // F12 in code: the IDE shows the form, then the Object Inspector comes forward.
  Toggle->trigger();
  EXPECT_EQ(Main->Page(), TEditorPage::FormDesigner);
  EXPECT_EQ(Host.Ui().ActionExecutions(QStringLiteral("ViewToggleFormCommand")), 1);
  EXPECT_EQ(Host.Counter(QStringLiteral("object inspector shown")), 1);
  EXPECT_TRUE(Forced.isEmpty());
  EXPECT_EQ(QApplication::focusWidget(), Focused);
  // And back to code: the explorer is forced visible.
  Toggle->trigger();
  EXPECT_EQ(Main->Page(), TEditorPage::Editor);
  EXPECT_EQ(Forced, QStringList{QStringLiteral("explorer")});
  EXPECT_EQ(Host.Counter(QStringLiteral("object inspector shown")), 1);
  // Without the option only the IDE's switch happens.
  EditorDecoratorOptions()->SetAutoToggleObjectInspector(false);
  Toggle->trigger();
  Toggle->trigger();
  EXPECT_EQ(Host.Ui().ActionExecutions(QStringLiteral("ViewToggleFormCommand")), 4);
  EXPECT_EQ(Forced.size(), 1);

  Finish();
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();
  // The IDE's own handler is back.
  Toggle->trigger();
  EXPECT_EQ(Main->Page(), TEditorPage::FormDesigner);
  EXPECT_EQ(Host.Ui().ActionExecutions(QStringLiteral("ViewToggleFormCommand")), 5);
}

TEST_F(EditorDecoratorTest, AnActionWithoutAHandlerTogglesNothingAndDoesNotCrash) {
  QAction* Toggle = Host.Ui().FindAction(QStringLiteral("ViewToggleFormCommand"));
  auto* IDEAction = qobject_cast<IKyxAction*>(Toggle);
  ASSERT_NE(IDEAction, nullptr);
  const TOTANotifyEvent HostHandler = IDEAction->OnExecute();
  IDEAction->SetOnExecute(nullptr);
  StartWithTwoWindows();
  ASSERT_TRUE(WaitFor([&] { return EditorDecoratorInstances()->ToggleFormHooked(); }));
  QStringList Forced;
  ForceExplorerVisible = [&] { Forced << QStringLiteral("explorer"); };
  Host.Ui().FocusEditor(Main);
  Toggle->trigger();
  EXPECT_EQ(Main->Page(), TEditorPage::Editor);
  EXPECT_EQ(Host.Ui().ActionExecutions(QStringLiteral("ViewToggleFormCommand")), 0);
  Finish();
  EXPECT_FALSE(IDEAction->OnExecute()) << "the action gets back what it had: no handler";
  IDEAction->SetOnExecute(HostHandler);
}

TEST_F(EditorDecoratorTest, TheOptionsRoundTripUnderTheEditorKeyInPublishedOrder) {
  ASSERT_TRUE(Enter());
  TEditorDecoratorOptions* Options = EditorDecoratorOptions();
  ASSERT_NE(Options, nullptr);
  // The defaults.
  EXPECT_TRUE(Options->AutoHideDockZones());
  EXPECT_TRUE(Options->AutoToggleObjectInspector());
  EXPECT_TRUE(Options->ConfirmFormatSource());
  EXPECT_TRUE(Options->EnhanceIDESearch());
  EXPECT_TRUE(Options->EntityInsightBar());
  EXPECT_EQ(Options->IDESearchIdentLimit(), 5000);
  EXPECT_TRUE(Options->SearchOnCloseUp());
  EXPECT_TRUE(Options->StandardTools());
  EXPECT_EQ(Options->VisibleToolbars(), (TEditorToolbarKinds{etkStandardTools, etkEntityInsightbar}));
  EXPECT_TRUE(TEditorDecoratorOptions::CanEnhanceSearchBox());
  // The published properties, in this order.
  QStringList Names;
  const QMetaObject* Meta = Options->metaObject();
  for (int i = Meta->propertyOffset(); i < Meta->propertyCount(); ++i) Names << QLatin1String(Meta->property(i).name());
  const QStringList Published{QStringLiteral("AutoHideDockZones"),   QStringLiteral("AutoToggleObjectInspector"),
                              QStringLiteral("ConfirmFormatSource"), QStringLiteral("EnhanceIDESearch"),
                              QStringLiteral("EntityInsightBar"),    QStringLiteral("IDESearchIdentLimit"),
                              QStringLiteral("SearchOnCloseUp"),     QStringLiteral("StandardTools"),
                              QStringLiteral("VisibleToolbars")};
  EXPECT_EQ(Names, Published);

  Options->SetIDESearchIdentLimit(-5);
  EXPECT_EQ(Options->IDESearchIdentLimit(), 0);
  Options->SetAutoHideDockZones(false);
  Options->SetConfirmFormatSource(false);
  Options->SetVisibleToolbars(TEditorToolbarKinds{etkEntityInsightbar});
  EditorDecoratorInstances()->SaveConfiguration(ConfigKey);
  TRegistry R;
  ASSERT_TRUE(R.OpenKeyReadOnly(ConfigKey + QStringLiteral("\\Options")));
  TStringList Values;
  R.GetValueNames(&Values);
  EXPECT_EQ(Values.ToStringList(), Published);
  EXPECT_EQ(R.ReadString(QStringLiteral("IDESearchIdentLimit")), QStringLiteral("0"));
  EXPECT_EQ(R.ReadString(QStringLiteral("VisibleToolbars")), QStringLiteral("[etkEntityInsightbar]"));
  EXPECT_EQ(R.ReadString(QStringLiteral("AutoHideDockZones")), QStringLiteral("False"));
  R.CloseKey();
  EXPECT_TRUE(R.KeyExists(ConfigKey + QStringLiteral("\\CursorIndicator")));

  // Back to the defaults, then loaded: the stored values return.
  Options->SetIDESearchIdentLimit(5000);
  Options->SetAutoHideDockZones(true);
  Options->SetConfirmFormatSource(true);
  Options->SetVisibleToolbars(TEditorToolbarKinds{etkStandardTools, etkEntityInsightbar});
  EditorDecoratorInstances()->LoadConfiguration(ConfigKey);
  EXPECT_EQ(Options->IDESearchIdentLimit(), 0);
  EXPECT_FALSE(Options->AutoHideDockZones());
  EXPECT_FALSE(Options->ConfirmFormatSource());
  EXPECT_EQ(Options->VisibleToolbars(), TEditorToolbarKinds{etkEntityInsightbar});
  // A stored limit below 0 is read as 0 as well.
  ASSERT_TRUE(R.OpenKey(ConfigKey + QStringLiteral("\\Options"), false));
  R.WriteString(QStringLiteral("IDESearchIdentLimit"), QStringLiteral("-5"));
  R.CloseKey();
  Options->SetIDESearchIdentLimit(7);
  EditorDecoratorInstances()->LoadConfiguration(ConfigKey);
  EXPECT_EQ(Options->IDESearchIdentLimit(), 0);
}

TEST_F(EditorDecoratorTest, LoadingTheConfigurationWithWindowsDecoratedIsAnInternalError) {
  StartWithTwoWindows();
  EXPECT_THROW(EditorDecoratorInstances()->LoadConfiguration(ConfigKey), EAssertionFailed);
}

// The "Debug" button asks the message server for its test messages.
TEST_F(EditorDecoratorTest, TheDebugButtonEmitsTheMessageServersTestMessages) {
  StartWithTwoWindows();
  auto* Debug = DecoratorOf(Main)->ToolsFrame()->tlbStandardTools->findChild<QToolButton*>(QStringLiteral("DEBUGBtn"));
  ASSERT_NE(Debug, nullptr);
  const auto Texts = [&] {
    QStringList Result;
    for (const TToolMessage& Message : Host.Messages()) Result << Message.Text;
    return Result;
  };
  EXPECT_FALSE(Texts().contains(QStringLiteral("Simple message")));
  Debug->click();
  EXPECT_TRUE(Texts().contains(QStringLiteral("Simple message")));
  EXPECT_TRUE(Texts().contains(QStringLiteral("Line message")));
}

// The box's own enter handler keeps running while the box is enhanced and is its handler again
// afterwards.
TEST_F(EditorDecoratorTest, TheSearchBoxsOwnEnterHandlerRunsAndComesBack) {
  int Entered = 0;
  Host.Ui().EditWindow()->SearchBox()->SetOnEnter([&](QObject*) { ++Entered; });
  StartWithTwoWindows();
  THostSearchBox* Box = Main->SearchBox();
  TSearchBoxEnhancement* Enhancement = DecoratorOf(Main)->SearchBoxEnhancement();
  ASSERT_NE(Enhancement, nullptr);
  const int Before = Entered;
  Enhancement->SearchBoxEnter(Box);
  EXPECT_EQ(Entered, Before + 1);
  Box->OnEnter()(Box);
  EXPECT_EQ(Entered, Before + 2);
  Finish();
  ASSERT_TRUE(Box->OnEnter());
  Box->OnEnter()(Box);
  EXPECT_EQ(Entered, Before + 3) << "the box's own handler is back";
  Box->SetOnEnter(nullptr);
}

// The frame alone: hidden without a visible bar, sized to the bars that show; its pool's
// buttons go with it.
TEST(EditorToolsFrameTest, TheFrameShowsWhileABarShowsAndFreesItsPoolsButtons) {
  QWidget Parent;
  Parent.resize(500, 120);
  auto* Frame = TBaseFrame::Create<TEditorToolsFrame>(&Parent);
  Frame->Initialize();
  EXPECT_EQ(Frame->tlbEntityInsight->Images(), Frame->KyxImages());
  EXPECT_EQ(Frame->tlbStandardTools->Images(), Frame->KyxImages());
  EXPECT_EQ(Frame->tlbEntityInsight->ButtonHeight(), 23);
  EXPECT_EQ(Frame->tlbStandardTools->Indent(), 5);
  EXPECT_FALSE(Frame->HasPool());
  TToolButtonList* Pool = Frame->Pool();
  EXPECT_EQ(Frame->Pool(), Pool) << "made once";
  EXPECT_EQ(Pool->ToolBar(), Frame->tlbStandardTools);
  QPointer<TToolButton> Placed = Pool->AddButton();
  QPointer<TToolButton> Waiting = Pool->AddButton();
  Frame->tlbStandardTools->AppendItem(Placed);
  Parent.show();
  Frame->RecalcSize();
  EXPECT_FALSE(Frame->isHidden());
  const int BothHeight = Frame->height();
  Frame->tlbStandardTools->hide();
  Frame->RecalcSize();
  EXPECT_FALSE(Frame->isHidden());
  EXPECT_LT(Frame->height(), BothHeight);
  Frame->tlbEntityInsight->hide();
  Frame->RecalcSize();
  EXPECT_TRUE(Frame->isHidden());
  Frame->tlbEntityInsight->show();
  Frame->RecalcSize();
  EXPECT_FALSE(Frame->isHidden());
  delete Frame;
  EXPECT_TRUE(Placed.isNull());
  EXPECT_TRUE(Waiting.isNull());
}

// kyx-host with the add-in and its sample unit: the strip shows the method at the cursor and the
// standard tools with the member search bar.
TEST_F(EditorDecoratorTest, KyxHostShowsTheStripWithTheMethodAtTheCursor) {
  auto Window = std::make_unique<kyxhost::TKyxHostWindow>(Host, /*Interactive=*/false);
  Window->MainWindow()->resize(1180, 560);
  Window->MainWindow()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Window->MainWindow()));
  ASSERT_TRUE(Enter());
  ASSERT_TRUE(Window->OpenFile(QStringLiteral("../samples/addin/Unit1.pas")));
  THostEditWindow* Edit = Host.Ui().EditWindow();
  TKyxDelphiEditorDecorator* Decorator = DecoratorOf(Edit);
  ASSERT_NE(Decorator, nullptr);
  const auto Buffer = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  Host.Ui().FocusEditor(Edit);
  // The cursor inside TShape.Describe, the view scrolled to it.
  PlaceCursor(Buffer, 60, 5);
  Buffer->TopView()->SetTopPos(TOTAEditPos{1, 50});
  TKyxNameAttribute* Name = Decorator->EntityInsight()->FindAttribute<TKyxNameAttribute>();
  ASSERT_TRUE(WaitFor([&] {
    CurrentEntityTracker()->UpdateCurrentEntity();
    return Name->Edit()->currentText() == QStringLiteral("TShape.Describe");
  })) << Name->Edit()->currentText().toStdString();
  EXPECT_FALSE(Decorator->ToolsFrame()->tlbStandardTools->isHidden());
  ASSERT_NE(Decorator->SearchEdit(), nullptr);
  EXPECT_TRUE(Decorator->SearchEdit()->isVisible());
  QTest::qWait(50);
  SaveScreenshot(Window->MainWindow(), QStringLiteral("TEditorToolsFrame-sample-unit"));
  Finish();
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();
  Window.reset();
}

}  // namespace
}  // namespace kyx::test
