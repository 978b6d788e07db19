// The image speed button's press, drag and group rules, the filter button's group rules and
// action link, the kind button, the tool button's visibility and the hot-key control.
#include "Common/Kyx.StyleSupport.h"
#include "Controls/ComCtrlsEx.Buttons.h"
#include "Controls/ImgButtons.h"
#include "Controls/KindBtns.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/Graphics.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"

#include "BothStylesScreenshot.h"
#include "KvControlsTestSupport.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <vector>

using namespace kyx;
using namespace kyx::test;

namespace {

constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers CtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// The point (5, 5) lies within the 23 x 22 default size. The events go straight to the given
// widget, even if another one covers it.
void ClickButton(QWidget* Button, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  QTest::mouseClick(Button, Qt::LeftButton, Modifiers, QPoint(5, 5));
}

// A parent holding four filter buttons of group 1, all down, that counts the filter changes.
struct FilterGroup {
  // Parent owns the buttons as child widgets; the vector merely points to them. The pointers hold
  // as long as the group lives.
  QWidget Parent;
  std::vector<TFilterButton*> Buttons;
  int Changes = 0;

  // Each button is put down before its handler is attached, so that step is not counted. The
  // handler captures this, so the group must stay where it was built.
  explicit FilterGroup(int Count = 4) {
    for (int i = 0; i < Count; ++i) {
      auto* button = new TFilterButton(&Parent);
      // A step of 23 is the default button width, so the buttons stand side by side: four take 92
      // of the parent's 100 pixels.
      button->move(i * 23, 0);
      // The group index comes before SetDown, because a TImageSpeedButton without a group ignores
      // SetDown(true), as DownWithoutGroupStaysUp checks.
      button->SetGroupIndex(1);
      button->SetDown(true);
      button->OnFilterChange = [this](TObject*) { ++Changes; };
      Buttons.push_back(button);
    }
    Parent.resize(100, 30);
    Parent.show();
    Changes = 0;
  }
  // The states are read as one string, with the character at position i for button i: "0100" means
  // that just the second button is down.
  QString Downs() const {
    QString result;
    for (TFilterButton* button : Buttons) result += button->Down() ? u'1' : u'0';
    return result;
  }
  // SetDown reports a filter change even when called from code, so the counter is cleared
  // afterwards and a test starts from 0. The text must not be longer than the number of buttons; a
  // shorter one leaves the rest as they are.
  void Set(const QString& Downs) {
    for (int i = 0; i < Downs.size(); ++i) Buttons[size_t(i)]->SetDown(Downs[i] == u'1');
    Changes = 0;
  }
};

// Each row gives the states before, the button clicked, the modifiers held and the states expected
// after. In the first row "1111" with a Ctrl+click on button 1 becomes "0100": the clicked button
// stays down and the other three are lifted.
TEST(FilterButton, ClickTable) {
  struct Case {
    const char* Name;
    const char* Before;
    int Clicked;
    Qt::KeyboardModifiers Modifiers;
    const char* After;
  };
  const Case cases[] = {
      {"Ctrl+click with all down keeps only the clicked", "1111", 1, Ctrl, "0100"},
      {"Ctrl+click on a button that was up", "1010", 1, Ctrl, "0100"},
      {"Ctrl+click on the only down button keeps it", "0100", 1, Ctrl, "0100"},
      {"Ctrl+Shift+click puts all down", "0010", 0, CtrlShift, "1111"},
      {"Ctrl+Shift+click on a down button", "1000", 0, CtrlShift, "1111"},
      {"plain click lifts only its own", "1111", 2, Qt::NoModifier, "1101"},
      {"plain click presses only its own", "0000", 3, Qt::NoModifier, "0001"},
      {"Shift+click is a plain click", "1111", 0, Qt::ShiftModifier, "0111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new group for each row, so no states or counts carry over from the row before.
    FilterGroup group;
    group.Set(QString::fromLatin1(c.Before));
    ClickButton(group.Buttons[size_t(c.Clicked)], c.Modifiers);
    EXPECT_EQ(group.Downs(), QString::fromLatin1(c.After));
    // The count is 1 however many buttons the rule moved, and also where the states end as they
    // began, as in the row that stays "0100".
    EXPECT_EQ(group.Changes, 1) << "one change notification per click";
  }
}

TEST(FilterButton, CtrlRulesApplyOnlyToTheUsersClick) {
  FilterGroup group;
  // Set from code while Ctrl is not held: no group rule, only the notification.
  group.Buttons[0]->SetDown(false);
  // With Ctrl held a click would have changed the others as well; here button 0 alone goes up.
  EXPECT_EQ(group.Downs(), QString("0111"));
  EXPECT_EQ(group.Changes, 1);
}

// Without modifiers a mixed group such as "1101" goes all down first, and one that is already all
// down goes all up. With Ctrl or Shift each button is inverted by itself, so "1100" becomes
// "0011".
TEST(FilterButton, FilterToggleClickTable) {
  struct Case {
    const char* Name;
    const char* Before;
    Qt::KeyboardModifiers Modifiers;
    const char* After;
  };
  const Case cases[] = {
      {"three of four down: all down", "1101", Qt::NoModifier, "1111"},
      {"all down: all up", "1111", Qt::NoModifier, "0000"},
      {"none down: all down", "0000", Qt::NoModifier, "1111"},
      {"Ctrl inverts each", "1100", Ctrl, "0011"},
      {"Shift inverts each", "1010", Qt::ShiftModifier, "0101"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FilterGroup group;
    group.Set(QString::fromLatin1(c.Before));
    // A show-all button whose click is the toggle, clicked by the user with the modifiers.
    auto* showAll = new TImageSpeedButton(&group.Parent);
    // The button covers the first filter button, which does no harm because the click is sent to
    // it directly.
    showAll->move(0, 0);
    showAll->show();
    // One button is enough to name the group; the toggle reaches the others through it.
    TFilterButton* ref = group.Buttons[0];
    // The toggle receives nothing but the button, so it has to find out by itself which modifier
    // keys the user holds.
    showAll->OnClick = [ref](TObject*) { FilterToggleClick(ref); };
    ClickButton(showAll, c.Modifiers);
    EXPECT_EQ(group.Downs(), QString::fromLatin1(c.After));
    EXPECT_EQ(group.Changes, 1);
  }
  FilterToggleClick(nullptr);  // nothing for no button
}

TEST(FilterButton, HiddenButtonIgnoredByIsGroupDownButSwitched) {
  FilterGroup group;
  // The one button that is up is then hidden, so all the visible ones are down and the group
  // counts as down.
  group.Set("1110");
  group.Buttons[3]->hide();
  EXPECT_TRUE(group.Buttons[0]->IsGroupDown());
  group.Buttons[0]->SetGroupDown(false);
  EXPECT_EQ(group.Downs(), QString("0000"));
  // The hidden button was up from the start, so the last 1 below shows that SetGroupDown switches
  // it too.
  group.Buttons[0]->SetGroupDown(true);
  EXPECT_EQ(group.Downs(), QString("1111"));
  // Two group switches give two notifications, not one for each button.
  EXPECT_EQ(group.Changes, 2);
  group.Buttons[0]->ToggleGroup();
  EXPECT_EQ(group.Downs(), QString("0000"));
  EXPECT_FALSE(group.Buttons[0]->IsSingleInGroup());
  // This button was given neither a group nor a parent and was not put down, yet its group counts
  // as down.
  TFilterButton lone;
  EXPECT_TRUE(lone.IsGroupDown());
  EXPECT_TRUE(lone.IsSingleInGroup());
}

TEST(FilterButton, OtherGroupsAreLeftAlone) {
  FilterGroup group;
  // Button 3 leaves group 1 while still down. The Ctrl+click lifts buttons 1 and 2, and button 3
  // keeps its state, which gives "1001".
  group.Buttons[3]->SetGroupIndex(2);
  ClickButton(group.Buttons[0], Ctrl);
  EXPECT_EQ(group.Downs(), QString("1001"));
}

TEST(FilterButton, ActionLinkFollowsOnlyWhileEqual) {
  FilterGroup group;
  TAction action;
  int executed = 0;
  action.OnExecute = [&](TObject*) { ++executed; };
  // The action gets its values before it is assigned, so that the button can take them over. Its
  // checked state equals the button's own down state, which is what the checked link depends on.
  action.SetGroupIndex(1);
  action.SetChecked(true);
  action.SetImageIndex(5);
  action.SetHint("@Head|Details");
  TFilterButton* button = group.Buttons[0];
  button->SetAction(&action);
  ASSERT_NE(button->ActionLink(), nullptr);
  EXPECT_EQ(button->ImageIndex(), 5);
  EXPECT_EQ(button->Hint(), QString("@Head|Details"));
  EXPECT_TRUE(button->ActionLink()->IsOnExecuteLinked());
  // The caption and the shortcut of the action are left out of the link, unlike its image, hint
  // and execute handler.
  EXPECT_FALSE(button->ActionLink()->IsCaptionLinked());
  EXPECT_FALSE(button->ActionLink()->IsShortCutLinked());

  // Equal: the button follows the action.
  EXPECT_TRUE(button->ActionLink()->IsCheckedLinked());
  // Action and button agree at this point, so a change of the action reaches the button in both
  // directions.
  action.SetChecked(false);
  EXPECT_FALSE(button->Down());
  action.SetChecked(true);
  EXPECT_TRUE(button->Down());
  // The action's OnExecute is the button's filter change.
  executed = 0;
  // All the buttons are already down, but the call still notifies, and the notification runs the
  // action once.
  button->SetGroupDown(true);
  EXPECT_EQ(executed, 1);

  // Different: no longer linked until the action's value equals the button's again.
  ClickButton(button);  // the user lifts it
  EXPECT_FALSE(button->Down());
  // The click changed the button alone. The action keeps its value, and this difference is what
  // breaks the link.
  EXPECT_TRUE(action.Checked());
  EXPECT_FALSE(button->ActionLink()->IsCheckedLinked());
  // The button does not follow this change, but both values are now false, so the link holds again
  // and the next change is followed.
  action.SetChecked(false);
  EXPECT_TRUE(button->ActionLink()->IsCheckedLinked());
  action.SetChecked(true);
  EXPECT_TRUE(button->Down());

  action.SetImageIndex(6);
  EXPECT_EQ(button->ImageIndex(), 6);
  // The same rule for the image: 9 differs from the action's 6, so the action's later change to 7
  // leaves the button at 9.
  button->SetImageIndex(9);
  action.SetImageIndex(7);
  EXPECT_EQ(button->ImageIndex(), 9);

  // A handler of the button's own takes the place of the action's, and the execute link ends.
  button->SetOnFilterChange([](TObject*) {});
  EXPECT_FALSE(button->ActionLink()->IsOnExecuteLinked());
}

TEST(FilterButton, LoadedWarnsAboutOnClickWithoutFilterChange) {
  QWidget parent;
  parent.setObjectName("FilterPanel");
  auto* button = new TFilterButton(&parent);
  button->setObjectName("KindBtn");
  button->OnClick = [](TObject*) {};
  QString text;
  // Loaded is expected to open a modal box. The second function gets that box while it is open and
  // has to close it, otherwise Loaded would not return.
  const bool shown = RunModal([&] { button->Loaded(); },
                              [&](QWidget* Dialog) {
                                EXPECT_EQ(Dialog->windowTitle(), QString("Warning"));
                                // The box may hold several labels, so the one whose text contains
                                // "Warning" is picked.
                                for (QLabel* label : Dialog->findChildren<QLabel*>())
                                  if (label->text().contains("Warning")) text = label->text();
                                static_cast<QDialog*>(Dialog)->accept();
                              });
  EXPECT_TRUE(shown);
  // Both object names set above, KindBtn and FilterPanel, must appear in the message so that the
  // button can be found.
  EXPECT_EQ(text, QString("Warning suspicious use of Filter.OnChange in QWidget.KindBtn - FilterPanel"));

  button->OnFilterChange = [](TObject*) {};
  button->Loaded();  // no box: would time out RunModal otherwise
}

// --- TImageSpeedButton ----------------------------------------------------------------------

TEST(ImageSpeedButton, Defaults) {
  TImageSpeedButton button;
  EXPECT_EQ(button.size(), QSize(23, 22));
  EXPECT_TRUE(button.Flat());
  EXPECT_TRUE(button.IsThemed());
  EXPECT_EQ(button.ImageIndex(), -1);
  EXPECT_FALSE(button.AllowAllUp());
  TFilterButton filter;
  // A filter button starts with AllowAllUp on, unlike the speed button above: with a filter, all
  // buttons of a group may be up.
  EXPECT_TRUE(filter.AllowAllUp());
}

TEST(ImageSpeedButton, DownWithoutGroupStaysUp) {
  TImageSpeedButton button;
  // The group index is still at its default, and without a group there is no lasting down state.
  button.SetDown(true);
  EXPECT_FALSE(button.Down());
}

TEST(ImageSpeedButton, GroupRules) {
  QWidget parent;
  auto* a = new TImageSpeedButton(&parent);
  auto* b = new TImageSpeedButton(&parent);
  b->move(30, 0);
  a->SetGroupIndex(1);
  b->SetGroupIndex(1);
  TAction action;
  action.SetChecked(true);
  a->SetAction(&action);
  // Button and action both start as true, so the later uncheck can be told apart from a value that
  // was false all along.
  a->SetDown(true);
  parent.resize(60, 30);
  parent.show();
  int clicks = 0;
  a->OnClick = [&](TObject*) { ++clicks; };

  ClickButton(a);
  EXPECT_TRUE(a->Down()) << "a down button without AllowAllUp cannot be clicked up";
  // The click handler runs although the click could not change the state.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(a->State(), bsExclusive);

  ClickButton(b);
  EXPECT_TRUE(b->Down());
  // Going down in a group without AllowAllUp releases the sibling with the same index. The
  // released button passes the change on to its action.
  EXPECT_FALSE(a->Down()) << "another going down releases it";
  EXPECT_EQ(a->State(), bsUp);
  EXPECT_FALSE(action.Checked()) << "and unchecks its action";

  // Set on one button, the value reaches the others of the group. With it on, the next click can
  // lift the last button that was down.
  b->SetAllowAllUp(true);  // passed on to the group
  EXPECT_TRUE(a->AllowAllUp());
  ClickButton(b);
  EXPECT_FALSE(b->Down());
}

TEST(ImageSpeedButton, DragOffAndReleaseOutsideDoesNotClick) {
  QWidget parent;
  auto* button = new TImageSpeedButton(&parent);
  parent.resize(100, 100);
  parent.show();
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  // Press, move and release are sent one by one so that the state can be checked in between:
  // bsDown while held, bsUp once the mouse is off the button.
  QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(button->State(), bsDown);
  // Built by hand to look like a drag: no button caused the event, but the left one is still held.
  // The point (60, 60) is well outside the 23 x 22 button.
  QMouseEvent move(QEvent::MouseMove, QPointF(60, 60), QPointF(button->mapToGlobal(QPoint(60, 60))), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(button, &move);
  EXPECT_EQ(button->State(), bsUp);
  QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
  EXPECT_EQ(clicks, 0);
  // A normal click afterwards shows that the broken-off press left nothing behind.
  ClickButton(button);
  EXPECT_EQ(clicks, 1);
}

TEST(ImageSpeedButton, DoubleClickOnlyWhileDown) {
  QWidget parent;
  auto* button = new TImageSpeedButton(&parent);
  // The group is needed for the SetDown(true) below, which has no effect without one.
  button->SetGroupIndex(1);
  parent.show();
  int doubles = 0;
  button->OnDblClick = [&](TObject*) { ++doubles; };
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(button->mapToGlobal(QPoint(5, 5))),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // The same event is sent twice: ignored while the button is up, counted once it is down.
  QApplication::sendEvent(button, &dbl);
  EXPECT_EQ(doubles, 0);
  button->SetDown(true);
  QApplication::sendEvent(button, &dbl);
  EXPECT_EQ(doubles, 1);
}

TEST(ImageSpeedButton, HotTrackingOnlyWhenFlat) {
  for (bool flat : {true, false}) {
    SCOPED_TRACE(flat);
    QWidget parent;
    auto* button = new TImageSpeedButton(&parent);
    button->SetFlat(flat);
    parent.show();
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(button, &enter);
    // A flat button notes that the mouse is over it, a raised one does not. After leaving, the
    // flag is off for both.
    EXPECT_EQ(button->MouseInControl(), flat);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_FALSE(button->MouseInControl());
  }
}

TEST(ImageSpeedButton, RaisingClickReachesTheApplicationsHandler) {
  // Set up before the catcher and taken down after it. The inner block makes sure that the catcher
  // and the widgets are gone by then.
  InitializeAppExceptions();
  {
    TExceptionCatcher caught;
    QWidget parent;
    auto* button = new TImageSpeedButton(&parent);
    // The exception must be caught inside the button, since Qt does not support exceptions that
    // pass through its event delivery.
    button->OnClick = [](TObject*) { throw Exception("click failed"); };
    parent.show();
    ClickButton(button);
    EXPECT_EQ(caught.Messages, QStringList{"click failed"});
    // The button must also come back up after the failed click instead of staying pressed.
    EXPECT_EQ(button->State(), bsUp);
  }
  FinalizeAppExceptions();
}

TEST(ImageSpeedButton, ActionImageAndNamedImages) {
  TVirtualImageList images;
  images.AddNamed("First", TPlaceholderImages::Icon("First"));
  images.AddNamed("Second", TPlaceholderImages::Icon("Second"));
  TImageSpeedButton button;
  button.SetImages(&images);
  button.SetImageIndex(1);
  EXPECT_EQ(button.ImageName(), QString("Second"));
  // Names are matched without regard to case, so "first" finds "First" at index 0.
  button.SetImageName("first");
  EXPECT_EQ(button.ImageIndex(), 0);
  TAction action;
  action.SetImageIndex(1);
  // Assigning the action replaces the button's own index 0 with the action's 1.
  button.SetAction(&action);
  EXPECT_EQ(button.ImageIndex(), 1);
  int executed = 0;
  action.OnExecute = [&](TObject*) { ++executed; };
  // The button has no OnClick of its own, so the click runs the action.
  button.Click();
  EXPECT_EQ(executed, 1);
}

TEST(ImageSpeedButton, AcceleratorClicks) {
  QWidget parent;
  auto* button = new TImageSpeedButton(&parent);
  // The & marks B as the accelerator key, so Alt+B presses the button.
  button->SetCaption("&Browse");
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  parent.show();
  parent.activateWindow();
  // The key goes to the window, not to the button, and it counts only in an active window, so the
  // test waits for that first.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
  QTest::keyClick(&parent, Qt::Key_B, Qt::AltModifier);
  EXPECT_EQ(clicks, 1);
  button->setEnabled(false);
  // With the button disabled the same key must not add a click.
  QTest::keyClick(&parent, Qt::Key_B, Qt::AltModifier);
  EXPECT_EQ(clicks, 1);
}

// One row per state: up, hot, down, disabled; flat and not.
QPixmap ButtonStates(TCustomImageList& Images, const QPalette* Palette = nullptr) {
  QWidget panel;
  // A null palette leaves the panel as the platform draws it. A given one also needs the
  // background fill, or its window colour would not be painted.
  if (Palette) {
    panel.setPalette(*Palette);
    panel.setAutoFillBackground(true);
  }
  auto* grid = new QVBoxLayout(&panel);
  for (bool flat : {true, false}) {
    auto* row = new QHBoxLayout;
    grid->addLayout(row);
    row->addWidget(new QLabel(flat ? "flat" : "push"));
    for (int state = 0; state < 4; ++state) {
      auto* button = new TImageSpeedButton;
      button->SetFlat(flat);
      button->SetImages(&Images);
      button->SetImageIndex(0);
      // Just the button shown as down needs a group, because SetDown is ignored without one. For
      // state 2 the index is 10 + 2 = 12; the others stay at 0.
      button->SetGroupIndex(state == 2 ? 10 + state : 0);
      button->setFixedSize(23, 22);
      if (state == 1) {
        // An enter event sent by hand puts the button in its hot state without moving the real
        // mouse. It shows on the flat button, since a raised one does not track the mouse.
        QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
        QApplication::sendEvent(button, &enter);
      }
      if (state == 2) button->SetDown(true);
      if (state == 3) button->setEnabled(false);
      row->addWidget(button);
    }
  }
  panel.show();
  // The picture is taken while the panel still exists; the panel and its buttons are destroyed on
  // return.
  return panel.grab();
}

TEST(ImageSpeedButton, Screenshots) {
  TImageList images;
  images.Add(TPlaceholderImages::Icon("Browse Folder"));
  // The list is captured by reference, which works because every drawing is finished before this
  // statement ends.
  const QPixmap both = UnderBothStyles([&](const QPalette* Palette) { return ButtonStates(images, Palette); }, true);
  EXPECT_FALSE(SaveScreenshot(both, "TImageSpeedButton-states").isEmpty());
}

TEST(ImageListImage, DefaultsAndClick) {
  TImageListImage image;
  EXPECT_EQ(image.size(), QSize(16, 16));
  EXPECT_EQ(image.ImageIndex(), -1);
  int clicks = 0;
  image.OnClick = [&](TObject*) { ++clicks; };
  image.show();
  ClickButton(&image);
  EXPECT_EQ(clicks, 1);
  image.setEnabled(false);
  // The grab forces the image to be painted before its state is read.
  image.grab();
  EXPECT_EQ(image.State(), bsDisabled);
}

// --- TKindButton ----------------------------------------------------------------------------

TEST(KindButton, KindTable) {
  struct Case {
    TBitBtnKind Kind;
    const char* Caption;
    bool Default;
    bool Cancel;
    TModalResult Result;
  };
  const Case cases[] = {
      {bkOK, "OK", true, false, mrOk},         {bkCancel, "Cancel", false, true, mrCancel},
      {bkHelp, "Help", false, false, mrNone},  {bkYes, "Yes", true, false, mrYes},
      {bkNo, "No", false, true, mrNo},         {bkClose, "Close", false, false, mrNone},
      {bkAbort, "Abort", false, false, mrAbort}, {bkRetry, "Retry", false, false, mrRetry},
      {bkIgnore, "Ignore", false, false, mrIgnore}, {bkAll, "All", false, false, mrAll},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Caption);
    TKindButton button;
    EXPECT_EQ(button.width(), 81);
    button.SetKind(c.Kind);
    EXPECT_EQ(button.Kind(), c.Kind);
    EXPECT_EQ(button.Caption(), QString(c.Caption));
    EXPECT_EQ(button.Default(), c.Default);
    EXPECT_EQ(button.Cancel(), c.Cancel);
    EXPECT_EQ(button.ModalResult(), c.Result);
  }
}

TEST(KindButton, CustomAndLoadingKeepTheButton) {
  TKindButton button;
  button.SetCaption("Mine");
  // The custom kind brings no caption of its own, so "Mine" stays.
  button.SetKind(bkCustom);
  EXPECT_EQ(button.Caption(), QString("Mine"));
  // While loading, a new kind is ignored as a whole: neither the kind nor the caption changes.
  button.SetLoading(true);
  button.SetKind(bkOK);
  EXPECT_EQ(button.Kind(), bkCustom);
  EXPECT_EQ(button.Caption(), QString("Mine"));
}

TEST(KindButton, OkEndsAModalDialog) {
  QDialog dialog;
  auto* ok = new TKindButton(&dialog);
  ok->SetKind(bkOK);
  auto* help = new TKindButton(&dialog);
  help->SetKind(bkHelp);
  // The start value -1 is replaced by what exec returns, so a dialog that did not run would fail
  // the last check.
  int result = -1;
  RunModal([&] { result = dialog.exec(); },
           [&](QWidget*) {
             // Help is clicked first, while the dialog is open, because the click on OK ends it.
             help->click();
             EXPECT_TRUE(dialog.isVisible()) << "a button without modal result does not close";
             ok->click();
           });
  EXPECT_EQ(result, mrOk);
}

// Takes the palette as UnderBothStyles passes it, so the function can be handed over directly;
// null leaves the default one in place.
QPixmap KindRow(const QPalette* Palette) {
  QWidget row;
  row.setAutoFillBackground(true);
  if (Palette) row.setPalette(*Palette);
  auto* layout = new QHBoxLayout(&row);
  for (TBitBtnKind kind : {bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose}) {
    // Made without a parent; addWidget gives the button to the row, which frees it.
    auto* button = new TKindButton;
    button->SetKind(kind);
    button->setFixedWidth(81);
    layout->addWidget(button);
  }
  row.show();
  return row.grab();
}

TEST(KindButton, Screenshot) {
  EXPECT_FALSE(SaveScreenshot(UnderBothStyles(KindRow, true), "TKindButton-row").isEmpty());
}

// --- TKyxToolButton -------------------------------------------------------------------------

TEST(KyxToolButton, VisibleWhileActionVisibleAndNotUnused) {
  QWidget bar;
  auto* button = new TKyxToolButton(&bar);
  bar.show();
  TAction action;
  // The status is set before the action is assigned, so the button meets an action that is visible
  // but unused and must hide at once.
  action.SetStatusAction(saUnused);
  button->SetAction(&action);
  EXPECT_FALSE(button->isVisible()) << "visible action, saUnused: hidden";
  EXPECT_FALSE(button->CustomVisible());
  action.SetStatusAction(saNone);
  // Visibility is switched off and on again so that the action reports a change after its new
  // status; the button is checked after that.
  action.setVisible(false);
  action.setVisible(true);
  EXPECT_TRUE(button->isVisible()) << "visible action, saNone: shown";
  EXPECT_TRUE(button->CustomVisible());
  action.setVisible(false);
  EXPECT_FALSE(button->isVisible());
  // With the action hidden the link no longer counts as a visible link, although the button is
  // hidden as well.
  EXPECT_FALSE(button->ActionLink()->IsVisibleLinked());
  // Without an action the button follows plain setVisible calls again.
  button->SetAction(nullptr);
  button->setVisible(true);
  EXPECT_TRUE(button->CustomVisible());
}

// --- THotKeyEx ------------------------------------------------------------------------------

TEST(HotKeyEx, KeyTable) {
  struct Case {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    const char* Text;
  };
  const Case cases[] = {
      {"Ctrl+Shift+Delete", Qt::Key_Delete, CtrlShift, "Shift+Ctrl+Del"},
      {"Alt+Delete", Qt::Key_Delete, Qt::AltModifier, "Alt+Del"},
      {"Ctrl+K", Qt::Key_K, Ctrl, "Ctrl+K"},
      {"Delete alone clears", Qt::Key_Delete, Qt::NoModifier, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    THotKeyEx hotKey;
    // Each case starts from Ctrl+Q, so the key press has something to replace or to clear.
    hotKey.SetHotKey(ShortCut('Q', TShiftState{ssCtrl}));
    int changes = 0;
    // Attached after the start value is set, so the single change counted is the one from the key
    // press.
    hotKey.OnChange = [&](TObject*) { ++changes; };
    QTest::keyClick(&hotKey, c.Key, c.Modifiers);
    EXPECT_EQ(hotKey.text(), QString(c.Text));
    // The shown text and the stored value are checked separately, because the control could update
    // one without the other.
    EXPECT_EQ(ShortCutToText(hotKey.HotKey()), QString(c.Text));
    EXPECT_EQ(changes, 1);
  }
}

TEST(HotKeyEx, TakesTheStyleEditColour) {
  // The control is made before the style scope begins, so it has to take the new colour when the
  // style changes, not just when it is created.
  THotKeyEx hotKey;
  TIDEStyleScope style;
  EXPECT_EQ(hotKey.palette().color(QPalette::Base),
            ColorToQColor(TKyxStyle::GetStyleColor(scEdit), TKyxStyle::GetCurrentStyle()));
}

QPixmap HotKeys(const QPalette* Palette) {
  QWidget panel;
  panel.setAutoFillBackground(true);
  if (Palette) panel.setPalette(*Palette);
  auto* layout = new QVBoxLayout(&panel);
  auto* deleteKey = new THotKeyEx;
  // Two different combinations, Shift+Ctrl+Delete and Alt+S, give the picture one row with a named
  // key and one with a letter.
  deleteKey->SetHotKey(ShortCut(VK_DELETE, TShiftState{ssShift, ssCtrl}));
  layout->addWidget(deleteKey);
  auto* altKey = new THotKeyEx;
  altKey->SetHotKey(ShortCut('S', TShiftState{ssAlt}));
  layout->addWidget(altKey);
  // The width is fixed, while the height comes from the layout, so both controls fit under either
  // style.
  panel.resize(200, panel.sizeHint().height());
  panel.show();
  return panel.grab();
}

TEST(HotKeyEx, Screenshot) {
  EXPECT_FALSE(SaveScreenshot(UnderBothStyles(HotKeys, false), "THotKeyEx").isEmpty());
}

}  // namespace
