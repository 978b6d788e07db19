// The tool bar stand-in: item order and layout, placing and taking off controls, the button's
// own visibility, styles, images and the action link.
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/ImgList.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace kyx;

namespace {

// A form with one tool bar in it. The form stays hidden until a test shows it, and isVisible() on
// an item is true only once it is shown, so tests about visibility must call Form.show()
// themselves.
struct TBar {
  QWidget Form;
  TToolBar* Bar;
  TBar() : Bar(new TToolBar(&Form)) { Form.resize(300, 40); }
  TToolButton* Add(const QString& Name, TToolButtonStyle Style = tbsButton) {
    auto* button = new TToolButton(Bar);
    button->SetName(Name);
    button->SetStyle(Style);
    // Being constructed with the bar as parent does not place a button; this call does, after the
    // buttons already there. It comes last so that the button arrives with its name and style set.
    button->SetToolBar(Bar);
    return button;
  }
};

TEST(ToolBar, LaysItemsOutFromTheIndent) {
  TBar bar;
  bar.Bar->SetIndent(5);
  TToolButton* a = bar.Add("A");
  TToolButton* separator = bar.Add("Sep", tbsSeparator);
  TToolButton* dropDown = bar.Add("Drop", tbsDropDown);
  auto* edit = new QLineEdit(&bar.Form);
  edit->resize(60, 20);
  // A position far beyond the last item appends the control.
  bar.Bar->InsertControl(edit, 1000);
  bar.Form.show();

  EXPECT_EQ(separator->Width(), 8);
  struct Expected {
    QWidget* Item;
    int Left;
    int Width;
  };
  // Each item starts where the one before it ends: 5 + 23 = 28, 28 + 8 = 36, 36 + 37 = 73. The
  // drop-down style adds 14 to the usual button width of 23.
  for (const Expected& e : {Expected{a, 5, 23}, Expected{separator, 28, 8}, Expected{dropDown, 36, 23 + 14},
                            Expected{edit, 73, 60}}) {
    SCOPED_TRACE(e.Item->objectName().toStdString());
    EXPECT_EQ(e.Item->x(), e.Left);
    EXPECT_EQ(e.Item->width(), e.Width);
  }
  EXPECT_EQ(a->height(), 22);
  // The edit is 20 high in a row of 22, which leaves (22 - 20) / 2 = 1 above it.
  EXPECT_EQ(edit->y(), 1) << "other controls are centred";
  // The width is the right edge of the last item, 73 + 60; the indent is not repeated on the
  // right.
  EXPECT_EQ(bar.Bar->sizeHint(), QSize(133, 22));

  // A hidden item takes no room; showing it again gives it back.
  a->setVisible(false);
  EXPECT_EQ(separator->x(), 5);
  // The hidden button keeps its index but has zero width, so the separator moves left to the
  // indent.
  EXPECT_EQ(bar.Bar->ItemRight(0), bar.Bar->ItemLeft(0));
  a->setVisible(true);
  EXPECT_EQ(separator->x(), 28);

  // New sizes lay the bar out again.
  bar.Bar->SetButtonWidth(30);
  // The indent of 5 plus the new button width of 30.
  EXPECT_EQ(separator->x(), 35);
  edit->resize(80, 20);
  bar.Bar->SetAutoSize(true);
  // The edit grows after auto size is turned on, so the bar has to react to an item's own resize
  // and not just to SetAutoSize.
  edit->resize(80, 30);
  EXPECT_EQ(bar.Bar->height(), 30) << "auto size follows the tallest item";
}

// Caption widths depend on the machine's font. The cases with captions therefore check lower
// bounds and positions relative to the neighbour, and exact sizes are expected only when no
// caption is shown.
TEST(ToolBar, CaptionsWidenTheButtonsThatShowThem) {
  struct TCase {
    const char* Name;
    bool ShowCaptions, List;
    Qt::ToolButtonStyle Style;
  };
  for (const TCase& c : {TCase{"images only", false, false, Qt::ToolButtonIconOnly},
                         TCase{"captions beside", true, true, Qt::ToolButtonTextBesideIcon},
                         TCase{"captions below", true, false, Qt::ToolButtonTextUnderIcon}}) {
    SCOPED_TRACE(c.Name);
    TBar bar;
    TToolButton* a = bar.Add("A");
    a->SetCaption(QStringLiteral("A rather long caption"));
    TToolButton* separator = bar.Add("Sep", tbsSeparator);
    TToolButton* b = bar.Add("B");
    bar.Bar->SetShowCaptions(c.ShowCaptions);
    bar.Bar->SetList(c.List);
    bar.Form.show();
    EXPECT_EQ(a->toolButtonStyle(), c.Style);
    // The separator keeps its 8 pixels in all three cases, however wide the buttons become.
    EXPECT_EQ(separator->width(), 8);
    EXPECT_GE(b->width(), 23) << "never narrower than the button width";
    if (c.ShowCaptions) {
      EXPECT_GE(a->width(), a->fontMetrics().horizontalAdvance(a->Caption()));
      EXPECT_GE(a->height(), 22);
    } else {
      EXPECT_EQ(a->width(), 23);
      EXPECT_EQ(a->height(), 22);
      EXPECT_EQ(b->width(), 23);
    }
    EXPECT_EQ(separator->x(), a->x() + a->width());
    EXPECT_EQ(b->x(), separator->x() + 8);
  }
}

TEST(ToolBar, InsertControlByPosition) {
  TBar bar;
  TToolButton* a = bar.Add("A");
  TToolButton* b = bar.Add("B");
  auto* c = new TToolButton(bar.Bar);
  c->SetName("C");
  // A covers 0 to 23 and B 23 to 46, so their middles are at 11.5 and 34.5. Position 20 lies
  // between them and gives index 1.
  bar.Bar->InsertControl(c, 20);  // right of A's middle, left of B's
  EXPECT_EQ(bar.Bar->IndexOf(c), 1);
  bar.Bar->InsertControl(b, 0);  // moves B to the front
  EXPECT_EQ(bar.Bar->IndexOf(b), 0);
  EXPECT_EQ(bar.Bar->IndexOf(a), 1);
  // Inserting a control that is already on the bar moves it instead of listing it twice, so the
  // order is now B, A, C and the count is still three.
  EXPECT_EQ(bar.Bar->ButtonCount(), 3);
  // Valid indexes run from 0 to 2; one step past either end throws.
  EXPECT_THROW(bar.Bar->Buttons(3), EListError);
  EXPECT_THROW(bar.Bar->Buttons(-1), EListError);
}

// Taking a control off the bar hides it but neither deletes it nor changes its parent. The edit
// was created on the form, yet its parent afterwards is the bar, because InsertControl took it
// over.
TEST(ToolBar, RemovedControlsKeepTheirOwnerAndVisibility) {
  TBar bar;
  TToolButton* a = bar.Add("A");
  auto* edit = new QLineEdit(&bar.Form);
  bar.Bar->InsertControl(edit, 100);
  bar.Form.show();
  ASSERT_TRUE(a->isVisible());

  bar.Bar->RemoveControl(a);
  bar.Bar->RemoveControl(edit);
  EXPECT_EQ(bar.Bar->ButtonCount(), 0);
  EXPECT_FALSE(a->isVisible());
  // Visible() is the button's own setting, while isVisible() tells whether it is on screen.
  // Removal changes only the second, which is how the button can reappear when it is placed again.
  EXPECT_TRUE(a->Visible()) << "the button's own state is kept";
  EXPECT_EQ(a->ToolBar(), nullptr);
  EXPECT_EQ(a->parent(), bar.Bar);
  EXPECT_FALSE(edit->isVisible());
  EXPECT_EQ(edit->parent(), bar.Bar);

  // Off the bar, a visible action never shows the button.
  TAction action;
  a->SetAction(&action);
  // Hidden first, so that the return to visible is a real change the button could wrongly react
  // to.
  action.setVisible(false);
  action.setVisible(true);
  EXPECT_FALSE(a->isVisible());

  bar.Bar->InsertControl(a, 0);
  bar.Bar->InsertControl(edit, 100);
  EXPECT_TRUE(a->isVisible());
  EXPECT_TRUE(edit->isVisible()) << "placed again, it shows as before";
}

TEST(ToolBar, NewButtonOfABarWaitsToBePlaced) {
  TBar bar;
  // With the form already shown, placing the button has to make it visible at once.
  bar.Form.show();
  auto* waiting = new TToolButton(bar.Bar);
  EXPECT_FALSE(waiting->isVisible());
  EXPECT_TRUE(waiting->Visible());
  waiting->SetToolBar(bar.Bar);
  EXPECT_TRUE(waiting->isVisible());
  // Elsewhere a tool button is an ordinary widget.
  auto* loose = new TToolButton(&bar.Form);
  loose->show();
  EXPECT_TRUE(loose->isVisible());
}

TEST(ToolBar, FreedItemsLeaveTheBar) {
  TBar bar;
  TToolButton* a = bar.Add("A");
  TToolButton* b = bar.Add("B");
  // Deleted directly, without RemoveControl: the bar must drop the item by itself and close the
  // gap, which brings B to 0.
  delete a;
  EXPECT_EQ(bar.Bar->ButtonCount(), 1);
  EXPECT_EQ(b->x(), 0);
  // An item moved to another parent is no longer the bar's.
  QWidget other;
  b->setParent(&other);
  EXPECT_EQ(bar.Bar->ButtonCount(), 0);
}

TEST(ToolButton, StylesDownAndImages) {
  TBar bar;
  // Declared after bar, so it is destroyed while the form it was constructed with still exists.
  TImageList images(&bar.Form);
  images.Add(TPlaceholderImages::Icon("New"));
  TToolButton* check = bar.Add("Check", tbsCheck);
  TToolButton* plain = bar.Add("Plain");
  bar.Form.show();
  QTest::mouseClick(check, Qt::LeftButton);
  EXPECT_TRUE(check->Down()) << "a check button toggles";
  // Put down by code before the click, so a click that toggled this button would leave it up and
  // fail the check.
  plain->SetDown(true);
  QTest::mouseClick(plain, Qt::LeftButton);
  EXPECT_TRUE(plain->Down()) << "a plain button stays as set";

  // The index is set before the bar has any images; assigning the list later must refresh the
  // buttons already placed.
  plain->SetImageIndex(0);
  EXPECT_TRUE(plain->icon().isNull()) << "no images yet";
  bar.Bar->SetImages(&images);
  EXPECT_FALSE(plain->icon().isNull());
  EXPECT_EQ(plain->iconSize(), QSize(16, 16));
  // Neither the bar nor the button is touched here, so the icon can only vanish if a change in the
  // list reaches the button.
  images.Clear();
  EXPECT_TRUE(plain->icon().isNull()) << "follows the image list";
}

TEST(ToolButton, ActionLinkFollowsTheActionsVisibility) {
  TBar bar;
  TActionList actions(&bar.Form);
  auto* action = new TAction(&actions);
  action->SetCaption("Run");
  TToolButton* button = bar.Add("Run");
  button->SetAction(action);
  bar.Form.show();
  EXPECT_TRUE(button->ActionLink()->IsVisibleLinked());
  EXPECT_EQ(button->text(), QStringLiteral("Run"));
  action->setVisible(false);
  EXPECT_FALSE(button->isVisible());
  // Hiding through the action switches off the button's own setting too, unlike removal from the
  // bar, which leaves Visible() true.
  EXPECT_FALSE(button->Visible());
  action->setVisible(true);
  EXPECT_TRUE(button->isVisible());
  action->SetStatusAction(saUnused);
  EXPECT_TRUE(button->isVisible()) << "a plain button ignores the customisation";
  // Without an action there is no link object, so ActionLink() can return null and callers have to
  // allow for that.
  button->SetAction(nullptr);
  EXPECT_EQ(button->ActionLink(), nullptr);
}

}  // namespace
