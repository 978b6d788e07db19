// The toolbar helpers: separators cleaned from an order, a bar rebuilt in a given order from
// its own controls and a pool, custom visibility through the action, filter groups, button
// pools, sizing from the images, drop-down items, and the toolbar builder's visible actions.
#include "Controls/ComCtrlsEx.Buttons.h"
#include "Controls/Kyx.ToolbarBuilder.h"
#include "Controls/Kyx.ToolbarHelper.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/ImgList.h"

#include "support/gui/GuiTestSupport.h"
#include "support/gui/ToolbarTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

#include <vector>

using namespace kyx;
using namespace kyx::test;

namespace {

// Copies the list into a type that EXPECT_EQ can compare and print.
QStringList ToQStringList(const TStrings& List) {
  QStringList result;
  for (int i = 0; i < List.Count(); ++i) result << List.Get(i);
  return result;
}

void Assign(TStrings& List, const QStringList& Values) {
  // Cleared first, so a test can fill the same list again for its next step.
  List.Clear();
  for (const QString& value : Values) List.Add(value);
}

// Gives the visible items only, with "|" for a separator and an empty text for a button without a
// name. Compare Names below, which also gives hidden leftovers.
QStringList Shown(const TToolBar& Bar) { return ShownToolbarItems(Bar); }

// Every item's name in the bar's order, visible or not.
QStringList Names(const TToolBar& Bar) {
  QStringList result;
  for (int i = 0; i < Bar.ButtonCount(); ++i) result << Bar.Buttons(i)->objectName();
  return result;
}

// A form holding one bar "Bar" with named buttons on it.
struct TBarForm {
  QWidget Form;
  TToolBar* Bar;
  // The bar is a child of Form and is deleted with it, so the raw pointer needs no cleanup and
  // stays valid as long as this object does.
  TBarForm() : Bar(new TToolBar(&Form)) {
    Bar->SetName(QStringLiteral("Bar"));
    Form.resize(300, 40);
  }
  TKyxToolButton* Add(const QString& Name) {
    TKyxToolButton* button = TToolBarHelper::AddButton(Bar, &Form);
    // The name is what an order list refers to. The caption plays no part in the matching.
    button->SetName(Name);
    button->SetCaption(Name);
    return button;
  }
};

// --- FilterSeparators ---------------------------------------------------------------------

TEST(ToolBarHelper, FilterSeparatorsTable) {
  struct Case {
    QStringList In;
    QStringList Out;
  };
  // An empty string stands for a separator. Leading and trailing ones go and a run of them shrinks
  // to one, so a list of nothing but separators becomes empty.
  const std::vector<Case> cases = {
      {{"", "A", "", "", "B", ""}, {"A", "", "B"}},
      {{"", "", ""}, {}},
      {{}, {}},
      {{"A"}, {"A"}},
      {{"A", "", "", "", "B", "", "C"}, {"A", "", "B", "", "C"}},
      {{"", "A", "B", "", ""}, {"A", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.In.join(',').toStdString());
    TStringList list;
    Assign(list, c.In);
    // Works in place on the list passed in, which is why the input is first copied from the table.
    TToolBarHelper::FilterSeparators(list);
    EXPECT_EQ(ToQStringList(list), c.Out);
  }
}

// --- ApplyButtonOrder ---------------------------------------------------------------------

TEST(ToolBarHelper, ApplyButtonOrderCleansSeparatorsAndNamesThem) {
  TBarForm form;
  // An indent other than zero, so that the positions checked below show whether it is respected.
  form.Bar->SetIndent(4);
  form.Add("A");
  TToolBarHelper::AddSeparator(form.Bar);
  form.Add("B");
  TStringList order;
  Assign(order, {"", "A", "", "", "B", ""});
  TToolBarHelper::ApplyButtonOrder(form.Bar, nullptr, order);

  EXPECT_EQ(ToQStringList(order), QStringList({"A", "", "B"})) << "the caller's list is cleaned";
  EXPECT_EQ(Shown(*form.Bar), QStringList({"A", "|", "B"}));
  // A separator is named after the bar and its index in the cleaned order: A is 0, the separator 1
  // and B 2.
  EXPECT_EQ(Names(*form.Bar), QStringList({"A", "Bar_Sep1", "B"}));
  EXPECT_EQ(form.Bar->ButtonCount(), 3) << "the old separator is freed";
  // The items follow each other from the indent on.
  EXPECT_EQ(form.Bar->ItemLeft(0), 4);
  // The indent of 4 plus the button width of 23. The separator then takes 8 more, which puts B at
  // 35.
  EXPECT_EQ(form.Bar->ItemLeft(1), 4 + 23);
  EXPECT_EQ(form.Bar->ItemLeft(2), 4 + 23 + 8);
  EXPECT_TRUE(TToolBarHelper::IsSeparator(form.Bar, 1));
  EXPECT_FALSE(TToolBarHelper::IsSeparator(form.Bar, 0));
}

TEST(ToolBarHelper, ApplyButtonOrderTwiceGivesTheSameBar) {
  TBarForm form;
  for (const char* name : {"A", "B", "C"}) form.Add(name);
  TStringList order;
  Assign(order, {"C", "", "A", "", "B"});
  TToolBarHelper::ApplyButtonOrder(form.Bar, nullptr, order);
  const QStringList first = Names(*form.Bar);
  // A QPointer turns null when its object is deleted, so it can be asked after the second run
  // whether the separator is gone. A plain pointer could not tell.
  QPointer<QWidget> firstSeparator = form.Bar->Buttons(1);
  const int leftOfB = form.Bar->ItemLeft(4);

  TToolBarHelper::ApplyButtonOrder(form.Bar, nullptr, order);
  EXPECT_EQ(first, QStringList({"C", "Bar_Sep1", "A", "Bar_Sep3", "B"}));
  EXPECT_EQ(Names(*form.Bar), first);
  EXPECT_EQ(Shown(*form.Bar), QStringList({"C", "|", "A", "|", "B"}));
  EXPECT_TRUE(firstSeparator.isNull()) << "the first run's separators are freed";
  EXPECT_EQ(form.Bar->ItemLeft(4), leftOfB);
  // Three buttons and two separators. The count covers children of the bar that are not placed on
  // it, so a separator taken off but not freed would be found.
  EXPECT_EQ(form.Bar->findChildren<TToolButton*>().size(), 5) << "no separator left behind";
}

TEST(ToolBarHelper, ApplyButtonOrderKeepsTheBarSizes) {
  TBarForm form;
  form.Add("A");
  // Sizes that differ from the usual button width of 23, so that a rebuild which reset them would
  // be noticed.
  form.Bar->SetButtonWidth(30);
  form.Bar->SetButtonHeight(28);
  form.Bar->SetAutoSize(true);
  TStringList order;
  Assign(order, {"A"});
  TToolBarHelper::ApplyButtonOrder(form.Bar, nullptr, order);
  EXPECT_EQ(form.Bar->ButtonWidth(), 30);
  EXPECT_EQ(form.Bar->ButtonHeight(), 28);
  EXPECT_TRUE(form.Bar->AutoSize());
}

TEST(ToolBarHelper, ApplyButtonOrderWithoutPoolSkipsUnknownAndKeepsLeftoversHidden) {
  TBarForm form;
  for (const char* name : {"A", "B", "C"}) form.Add(name);
  auto* combo = new QComboBox(&form.Form);
  combo->setObjectName(QStringLiteral("Combo"));
  TToolBarHelper::AddControl(form.Bar, combo);
  // A child widget counts as visible only while its window is shown, and the combo box is checked
  // with isVisible() further down.
  form.Form.show();

  TStringList order;
  Assign(order, {"B", "Unknown", "", "Combo"});
  TToolBarHelper::ApplyButtonOrder(form.Bar, nullptr, order);

  EXPECT_EQ(Shown(*form.Bar), QStringList({"B", "|", "Combo"})) << "unknown names are skipped";
  // The leftovers stay on the bar, hidden and not custom-visible, behind the others, in the
  // order they were met (the bar walked from its end).
  EXPECT_EQ(Names(*form.Bar), QStringList({"B", "Bar_Sep2", "Combo", "C", "A"}));
  for (int i : {3, 4}) {
    auto* button = qobject_cast<TToolButton*>(form.Bar->Buttons(i));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->Visible());
    EXPECT_FALSE(TToolButtonHelper::CustomVisible(button));
    EXPECT_TRUE(button->isHidden());
  }
  EXPECT_TRUE(combo->isVisible());
  // The combo box starts where the separator, item 1, ends. The skipped name leaves no gap.
  EXPECT_EQ(combo->x(), form.Bar->ItemRight(1));

  // Bringing a leftover back.
  Assign(order, {"A", "B"});
  // The hidden leftovers are still on the bar, so A can be found again by name without a pool.
  TToolBarHelper::ApplyButtonOrder(form.Bar, nullptr, order);
  EXPECT_EQ(Shown(*form.Bar), QStringList({"A", "B"}));
  EXPECT_TRUE(combo->isHidden()) << "the combo box is now a hidden leftover";
  // The bar held B, a separator, Combo, C and A. Read from the end, with A and B used and the
  // separator freed, it leaves C and then Combo.
  EXPECT_EQ(Names(*form.Bar), QStringList({"A", "B", "C", "Combo"}));
}

TEST(ToolBarHelper, ApplyButtonOrderWithPool) {
  TBarForm form;
  TToolButtonList pool(form.Bar);
  for (const char* name : {"A", "B", "C"}) {
    // A pool button belongs to the bar as its parent but is not placed on it, which is why the bar
    // counts only its own two buttons below.
    TKyxToolButton* button = pool.AddButton();
    button->SetName(name);
    pool.AddDefault(button);
  }
  // A control of the bar that has the name of a pool button.
  TKyxToolButton* barA = form.Add("A");
  form.Add("D");
  EXPECT_EQ(form.Bar->ButtonCount(), 2);

  TStringList order;
  Assign(order, {"A", "", "C", "D"});
  TToolBarHelper::ApplyButtonOrder(form.Bar, &pool, order);

  EXPECT_EQ(Shown(*form.Bar), QStringList({"A", "|", "C", "D"}));
  EXPECT_EQ(form.Bar->Buttons(0), pool.Items(0)) << "the pool's control wins";
  // With a pool, a bar control that loses its place is removed from the bar. Without a pool it
  // would stay there hidden.
  EXPECT_EQ(form.Bar->IndexOf(barA), -1) << "the bar's control of that name is taken off";
  EXPECT_TRUE(barA->isHidden());
  EXPECT_EQ(barA->parent(), form.Bar) << "and is still freed with the bar";
  // The pool's leftover lives in the pool only.
  TToolButton* b = pool.Items(1);
  EXPECT_EQ(form.Bar->IndexOf(b), -1);
  EXPECT_TRUE(b->isHidden());
  // A, the separator, C and D. Neither the pool's B nor the bar's own A is counted.
  EXPECT_EQ(form.Bar->ButtonCount(), 4);

  // The same pool in another order brings the leftover back.
  Assign(order, {"B", "A"});
  TToolBarHelper::ApplyButtonOrder(form.Bar, &pool, order);
  EXPECT_EQ(Shown(*form.Bar), QStringList({"B", "A"}));
  // The separator of the first order must be gone as well, or the count would be 3.
  EXPECT_EQ(form.Bar->ButtonCount(), 2) << "C and D stay off the bar";
}

TEST(ToolBarHelper, ApplyButtonOrderScreenshot) {
  QWidget form;
  form.setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(&form);
  TImageList images(&form);
  const QStringList imageNames = {"New", "Open", "Save", "Analyze", "Report", "Options"};
  // Icons are added in the order of the names, so the loop index further down serves both as name
  // and as image index.
  for (const QString& name : imageNames) images.Add(TPlaceholderImages::Icon(name));
  auto* caption = new QLabel(QStringLiteral("Order: Analyze | Open Save | Report | Options  (New hidden)"), &form);
  layout->addWidget(caption);
  auto* bar = new TToolBar(&form);
  bar->SetName(QStringLiteral("tlbMain"));
  bar->SetImages(&images);
  // Called after the images are set, because the button size is worked out from them.
  TToolBarHelper::RecalcSize(bar);
  bar->SetAutoSize(true);
  for (int i = 0; i < imageNames.size(); ++i) {
    TKyxToolButton* button = TToolBarHelper::AddButton(bar, &form);
    button->SetName(imageNames[i]);
    button->SetHint(imageNames[i]);
    button->SetImageIndex(i);
  }
  auto* combo = new QComboBox(&form);
  // An order finds a foreign widget by its object name, so it needs one just like a button.
  combo->setObjectName(QStringLiteral("Scope"));
  combo->addItem(QStringLiteral("All units"));
  combo->adjustSize();
  TToolBarHelper::AddControl(bar, combo);
  layout->addWidget(bar);
  TStringList order;
  // Deliberately untidy, with separators at both ends and a doubled one. "New" is left out and
  // must not appear on the bar.
  Assign(order, {"", "Analyze", "", "Open", "Save", "", "", "Report", "", "Options", "Scope", ""});
  TToolBarHelper::ApplyButtonOrder(bar, nullptr, order);
  layout->addStretch();
  form.resize(360, 70);
  EXPECT_EQ(Shown(*bar), QStringList({"Analyze", "|", "Open", "Save", "|", "Report", "|", "Options", "Scope"}));
  EXPECT_FALSE(SaveScreenshot(&form, "TToolBar-ApplyButtonOrder").isEmpty());
}

// --- custom visibility ----------------------------------------------------------------------

TEST(ToolButtonHelper, CustomVisibleOfAnActionHidesEveryButtonOfIt) {
  TBarForm form;
  TActionList actions(&form.Form);
  // Owned by a list, which the helper requires before it stores the custom visibility in the
  // action.
  auto* action = new TAction(&actions);
  TKyxToolButton* first = form.Add("First");
  TKyxToolButton* second = form.Add("Second");
  first->SetAction(action);
  second->SetAction(action);
  // A plain tool button of the same action does not follow the customisation.
  auto* plain = new TToolButton(form.Bar);
  plain->SetAction(action);
  plain->SetToolBar(form.Bar);
  form.Form.show();

  // The flag is kept in the action as saUnused and not in the button. Setting it through the first
  // button therefore hides the second, and setting it back through the second shows both.
  TToolButtonHelper::SetCustomVisible(first, false);
  EXPECT_EQ(action->StatusAction(), saUnused);
  EXPECT_FALSE(first->isVisible());
  EXPECT_FALSE(second->isVisible());
  EXPECT_FALSE(TToolButtonHelper::CustomVisible(second));
  EXPECT_TRUE(plain->isVisible());
  EXPECT_FALSE(TToolButtonHelper::CustomVisible(plain)) << "read through the action";
  EXPECT_EQ(Shown(*form.Bar), QStringList({""})) << "only the plain button takes room";

  TToolButtonHelper::SetCustomVisible(second, true);
  EXPECT_EQ(action->StatusAction(), saNone);
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(second->isVisible());
  EXPECT_TRUE(TToolButtonHelper::CustomVisible(first));

  // The action's own visibility still rules.
  action->setVisible(false);
  // Two conditions decide whether the button is shown: the custom flag and the action's own
  // visibility. Hiding the action must not change the custom flag, or the customisation would be
  // lost when the action is shown again.
  EXPECT_FALSE(first->isVisible());
  EXPECT_TRUE(TToolButtonHelper::CustomVisible(first));
}

TEST(ToolButtonHelper, CustomVisibleWithoutContainedActionIsVisible) {
  TBarForm form;
  TKyxToolButton* button = form.Add("A");
  TAction freeAction;  // an action of no list
  button->SetAction(&freeAction);
  auto* plain = new TToolButton(form.Bar);
  plain->SetAction(&freeAction);
  plain->SetToolBar(form.Bar);
  // With no action list behind the action, the choice is kept in the button's own Visible. Reading
  // it back has to use the same place.
  TToolButtonHelper::SetCustomVisible(plain, false);
  EXPECT_FALSE(plain->Visible());
  EXPECT_EQ(freeAction.StatusAction(), saNone) << "an action outside a list is left alone";
  EXPECT_FALSE(TToolButtonHelper::CustomVisible(plain));
  TToolButtonHelper::SetCustomVisible(plain, true);
  EXPECT_TRUE(TToolButtonHelper::CustomVisible(plain));
}

// --- filter groups --------------------------------------------------------------------------

TEST(ToolButtonFilter, SetDownLeavesHiddenButtonsAlone) {
  TBarForm form;
  TActionList actions(&form.Form);
  auto* action = new TAction(&actions);
  // Without this the action could not take the checked state that SetDown passes to it.
  action->setCheckable(true);
  TToolButtonFilter filter;
  // A group is down when no visible button is up, which also holds when there is no button at all.
  EXPECT_TRUE(filter.IsDown()) << "an empty group is down";
  TKyxToolButton* linked = form.Add("Linked");
  linked->SetAction(action);
  TKyxToolButton* plain = form.Add("Plain");
  TKyxToolButton* hidden = form.Add("Hidden");
  hidden->setVisible(false);
  // The casts give the braced list one common element type, which the loop needs since the
  // variables are pointers to a derived class.
  for (TToolButton* button : {static_cast<TToolButton*>(linked), static_cast<TToolButton*>(plain),
                              static_cast<TToolButton*>(hidden)})
    filter.Add(button);

  filter.SetDown(true);
  // A linked button is switched through its action, and its own state then follows. Setting only
  // the button would leave the action out of step.
  EXPECT_TRUE(action->Checked()) << "the action of a linked button is checked";
  EXPECT_TRUE(linked->Down());
  EXPECT_TRUE(plain->Down());
  EXPECT_FALSE(hidden->Down()) << "a hidden button is left alone";
  EXPECT_TRUE(filter.IsDown()) << "hidden buttons do not count";

  // The visible buttons are all down at this point, so Toggle releases them.
  filter.Toggle();
  EXPECT_FALSE(action->Checked());
  EXPECT_FALSE(linked->Down()) << "follows its action";
  EXPECT_FALSE(plain->Down());
  EXPECT_FALSE(hidden->Down());
  EXPECT_FALSE(filter.IsDown());

  plain->SetDown(true);
  EXPECT_FALSE(filter.IsDown()) << "down only when every visible button is";
  // Only the visible buttons decide. With the released one hidden, the remaining "Plain" is down,
  // so the group is down.
  linked->setVisible(false);
  EXPECT_TRUE(filter.IsDown());
  plain->setVisible(false);
  EXPECT_TRUE(filter.IsDown()) << "a group whose buttons are all hidden is down";
}

TEST(ToolButtonFilter, FreedButtonsAreSkipped) {
  TBarForm form;
  TToolButtonFilter filter;
  filter.Add(form.Add("A"));
  TKyxToolButton* gone = form.Add("B");
  filter.Add(gone);
  delete gone;
  filter.SetDown(true);
  filter.Toggle();
  // The freed button's place stays in the list as a null entry, so indexes do not shift and users
  // of Items have to expect null.
  EXPECT_EQ(filter.Items(1), nullptr);
  // "A" is the only button left. SetDown presses it, the group then counts as down, and Toggle
  // releases it again.
  EXPECT_FALSE(filter.IsDown());
}

// --- button pools ---------------------------------------------------------------------------

TEST(ToolButtonList, AddSeparatorNeverLeadsOrRepeats) {
  TBarForm form;
  TToolButtonList pool(form.Bar);
  pool.AddSeparator();
  EXPECT_EQ(pool.DefaultOrder().Count(), 0) << "an empty order gets no separator";
  TKyxToolButton* a = pool.AddButton();
  a->SetName(QStringLiteral("A"));
  pool.AddDefault(a);
  // The first call adds a separator behind A. The second finds one at the end already and adds
  // nothing.
  pool.AddSeparator();
  pool.AddSeparator();
  EXPECT_EQ(ToQStringList(pool.DefaultOrder()), QStringList({"A", ""}));
  EXPECT_EQ(pool.ToolBar(), form.Bar);
  EXPECT_EQ(a->parent(), form.Bar) << "owned by the bar";
  EXPECT_EQ(form.Bar->IndexOf(a), -1) << "not placed on it";
  // Until the form is shown, no child is visible. Showing it first makes the next check say
  // something about the pool button itself.
  form.Form.show();
  EXPECT_FALSE(a->isVisible());
}

TEST(ToolButtonList, AddDropDownHasAMenuWithTheBarImages) {
  TBarForm form;
  TImageList images(&form.Form);
  // Set before the drop-down button is added, so that the new menu can take the list over from the
  // bar.
  form.Bar->SetImages(&images);
  TToolButtonList pool(form.Bar);
  TKyxToolButton* button = pool.AddDropDown();
  EXPECT_EQ(button->Style(), tbsDropDown);
  auto* menu = qobject_cast<TPopupActionBar*>(button->DropdownMenu());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Images(), &images);
  EXPECT_EQ(menu->parent(), &form.Form) << "owned by the bar's owner";
  EXPECT_EQ(pool.Count(), 1);
}

// --- drop-down items ------------------------------------------------------------------------

TEST(ToolButtonHelper, AddItemOnlyOnDropDownButtons) {
  TBarForm form;
  TKyxToolButton* plain = form.Add("Plain");
  // The try block is needed for the message. The separator call further down is checked for its
  // exception type alone.
  try {
    TToolButtonHelper::AddItem(plain);
    ADD_FAILURE() << "no exception";
  } catch (const EAssertionFailed& E) {
    EXPECT_EQ(E.AssertMessage(), QStringLiteral("ToolButton is not tbsDropDown"));
  }
  EXPECT_THROW(TToolButtonHelper::AddSeparator(plain), EAssertionFailed);

  // An owner other than the form, so that the checks show the new button and its menu items go to
  // the owner passed in and not to the bar's.
  QObject owner;
  TKyxToolButton* dropDown = TToolBarHelper::AddDropDown(form.Bar, &owner);
  EXPECT_EQ(dropDown->Owner(), &owner);
  QAction* item = TToolButtonHelper::AddItem(dropDown);
  item->setText(QStringLiteral("Recent"));
  QAction* separator = TToolButtonHelper::AddSeparator(dropDown);
  EXPECT_EQ(item->parent(), &owner) << "owned by the button's owner";
  EXPECT_TRUE(separator->isSeparator());
  EXPECT_EQ(separator->text(), QStringLiteral("-"));
  // The menu holds exactly the two entries, in the order they were added.
  EXPECT_EQ(dropDown->DropdownMenu()->actions(), QList<QAction*>({item, separator}));
  // Item 1 is the drop-down button, since "Plain" is item 0. Its arrow makes it 14 wider than the
  // bar's button width.
  EXPECT_EQ(form.Bar->ItemRight(1) - form.Bar->ItemLeft(1), form.Bar->ButtonWidth() + 14)
      << "room for the arrow";
}

// --- appending and deleting -----------------------------------------------------------------

TEST(ToolBarHelper, AppendControlAtTheRightEnd) {
  TBarForm form;
  auto* label = new QLabel(QStringLiteral("Filter"), &form.Form);
  // The fixed width of 40 is what the later positions are measured against.
  label->resize(40, 16);
  TToolBarHelper::AppendControl(form.Bar, label);
  EXPECT_EQ(form.Bar->ItemLeft(0), 0) << "Left 0 on an empty bar";
  TKyxToolButton* a = form.Add("A");
  TKyxToolButton* separator = TToolBarHelper::AddSeparator(form.Bar, &form.Form);
  EXPECT_EQ(separator->Width(), 8);
  EXPECT_EQ(separator->Style(), tbsSeparator);
  EXPECT_EQ(separator->Owner(), &form.Form);
  // This call also places a second separator, so the bar now holds the label, A and two
  // separators.
  EXPECT_EQ(TToolBarHelper::AddSeparator(form.Bar)->Owner(), &form.Form) << "the bar's own owner";
  EXPECT_EQ(form.Bar->IndexOf(a), 1);
  EXPECT_EQ(a->x(), 40);
  EXPECT_EQ(label->parent(), form.Bar);
  // The label is on the bar but is not a tool button, so an item may not be treated as a button
  // without asking first.
  EXPECT_TRUE(TToolBarHelper::IsButton(form.Bar, 1));
  EXPECT_FALSE(TToolBarHelper::IsButton(form.Bar, 0));

  QPointer<QWidget> gone = form.Bar->Buttons(1);
  TToolBarHelper::DeleteButton(form.Bar, 1);
  EXPECT_TRUE(gone.isNull());
  EXPECT_EQ(form.Bar->ButtonCount(), 3);
  // After A is deleted, item 1 is the first separator. It moves to the right edge of the label,
  // where A stood.
  EXPECT_EQ(form.Bar->ItemLeft(1), 40) << "the rest moves up";
}

// --- sizes ----------------------------------------------------------------------------------

TEST(ToolBarHelper, RecalcSizeFromTheImages) {
  struct Case {
    int ImageSize;
    int Width;
    int Height;
  };
  // The expected sizes fit 23 by 22 for 16 pixel images, scaled with the image size and rounded to
  // the nearest whole number. For 24 that is 34.5 and 33, giving 35 by 33, and for 20 it is 28.75
  // and 27.5, giving 29 by 28.
  for (const Case& c : {Case{16, 23, 22}, Case{24, 35, 33}, Case{32, 46, 44}, Case{20, 29, 28}}) {
    SCOPED_TRACE(c.ImageSize);
    TBarForm form;
    TImageList images(&form.Form, c.ImageSize, c.ImageSize);
    form.Bar->SetImages(&images);
    form.Bar->SetAutoSize(true);
    TToolBarHelper::RecalcSize(form.Bar);
    EXPECT_EQ(form.Bar->ButtonWidth(), c.Width);
    EXPECT_EQ(form.Bar->ButtonHeight(), c.Height);
    EXPECT_TRUE(form.Bar->AutoSize());
  }
  // A bar without an image list has nothing to derive a size from, so the sizes set by hand must
  // survive.
  TBarForm form;
  form.Bar->SetButtonWidth(40);
  form.Bar->SetButtonHeight(30);
  TToolBarHelper::RecalcSize(form.Bar);
  EXPECT_EQ(form.Bar->ButtonWidth(), 40) << "no images: nothing changes";
  EXPECT_EQ(form.Bar->ButtonHeight(), 30);
}

// --- toolbar builder ------------------------------------------------------------------------

class TTestBuilder : public TBaseToolbarBuilder {
public:
  using TBaseToolbarBuilder::TBaseToolbarBuilder;
  // Counts how often the hook runs, so the test can tell that creating a builder fills the
  // defaults once and not twice.
  int Calls = 0;

protected:
  void InsertDefaultVisibleActions() override {
    ++Calls;
    // Unsorted and with one name repeated in other letter case, to show that the list itself sorts
    // and drops duplicates.
    for (const char* name : {"actSave", "actOpen", "ACTOPEN", "actNew"}) VisibleActions().Add(name);
  }
};

TEST(ToolbarBuilder, DefaultVisibleActions) {
  TToolBar bar;
  // Create also runs the initialisation. A base class constructor could not do it, because a
  // virtual call made there does not reach the override of the derived class.
  auto builder = TBaseToolbarBuilder::Create<TTestBuilder>(&bar);
  EXPECT_EQ(builder->Calls, 1);
  EXPECT_EQ(builder->Toolbar(), &bar);
  // Four names go in and three remain. "ACTOPEN" is dropped and the spelling that came first is
  // kept.
  EXPECT_EQ(ToQStringList(builder->VisibleActions()), QStringList({"actNew", "actOpen", "actSave"}))
      << "sorted, one entry per name without regard to case";
  EXPECT_TRUE(builder->IsVisibleAction(QStringLiteral("ACTSAVE")));
  EXPECT_FALSE(builder->IsVisibleAction(QStringLiteral("actClose")));

  TBaseToolbarBuilder base(&bar);
  // Constructed directly, the builder has to be initialised by hand. The base class adds no names
  // of its own, so the list stays empty.
  base.Init();
  EXPECT_EQ(base.VisibleActions().Count(), 0);
}

}  // namespace
