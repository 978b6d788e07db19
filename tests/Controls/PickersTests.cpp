// The pickers of the entity editor dialogs: the visibility picker on its three controls, the
// hint directives button and dialog, the calling conventions and the parameter specifiers.
#include "Controls/CallConvSelectors.h"
#include "Controls/HintDirBtns.h"
#include "Controls/HintDirFrm.h"
#include "Controls/KindBtns.h"
#include "Controls/Kyx.RadioGroup.h"
#include "Controls/ParamSpecCombos.h"
#include "Controls/VisibilitySelectors.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleOptionToolButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace kyx::test {
namespace {

// A language that knows only default, private and public.
class TNarrowLanguage : public TPascalLanguage {
public:
  // Initialize runs in this constructor's body, so virtual calls it makes already reach the
  // overrides of this class. The same call from a base constructor would still see the base
  // versions.
  TNarrowLanguage() { Initialize(); }
  TVisibilities GetSupportedVisibilities() const override { return {scDefault, scPrivate, scPublic}; }
};

// Sets up the source languages before a test and takes them down after it. The pickers are locals
// of the test body, so they are gone before TearDown runs, and the tests can use PascalLanguage
// throughout.
class Pickers : public ::testing::Test {
protected:
  void SetUp() override { InitializeSourceLanguages(); }
  void TearDown() override { FinalizeSourceLanguages(); }
};

// Reads the texts through the picker instead of the control, so the same check serves a combo box
// and any other control a picker can drive.
QStringList PickerTexts(const TVisibilityEnhancer& Picker) {
  QStringList texts;
  for (const TPickerItem& item : Picker.Items()) texts << item.Text;
  return texts;
}

// Without a selection the index is -1, which at() must not be given. The result is then an empty
// string, so a failed comparison reports a wrong text instead of stopping the program.
QString PickerSelection(const TVisibilityEnhancer& Picker) {
  const int index = Picker.ItemIndex();
  return index < 0 ? QString() : Picker.Items().at(index).Text;
}

// An unoffered visibility is replaced at the moment it is set, and the replacement is what is read
// back. In the full list private is at 2, protected at 4 and public at 5. Published at 6 and
// automated at 7 therefore go down to public, while strict private at 1 goes up to private.
TEST_F(Pickers, VisibilitiesOutsideTheOfferGoToTheNearestOffered) {
  QComboBox combo;
  // Made editable first, so that the check below shows the enhancer itself turning this off.
  combo.setEditable(true);
  // No delete is needed: the enhancer goes when the combo box is destroyed.
  auto* picker = new TVisibilityEnhancer(&combo);
  EXPECT_FALSE(combo.isEditable()) << "a drop-down list";
  EXPECT_EQ(PickerTexts(*picker), (QStringList{"default", "strict private", "private", "strict protected", "protected",
                                         "public", "published", "automated"}));
  // ItemValue turns a position in the list into the ordinal of its visibility. Position 7 is the
  // last of the eight items, so 8 is the first index past the end.
  EXPECT_EQ(picker->ItemValue(7), int(scAutomated));
  EXPECT_EQ(picker->ItemValue(8), 0) << "outside the items";
  EXPECT_EQ(picker->ItemValue(-1), 0);
  picker->SetEnabledVisibilities({scPrivate, scProtected, scPublic});
  EXPECT_EQ(PickerTexts(*picker), (QStringList{"private", "protected", "public"}));
  struct Case {
    TVisibility Set;
    const char* Selected;
    TVisibility Read;
  };
  // Strict protected lies between two offered neighbours, private and protected, and is expected
  // to take protected. The last row is an offered value and must pass through unchanged.
  const Case cases[] = {
      {scStrictProtected, "protected", scProtected}, {scPublished, "public", scPublic},
      {scAutomated, "public", scPublic},             {scStrictPrivate, "private", scPrivate},
      {scProtected, "protected", scProtected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(VisibilityStr(c.Set).toStdString());
    picker->SetVisibility(c.Set);
    EXPECT_EQ(PickerSelection(*picker), c.Selected);
    EXPECT_EQ(combo.currentText(), c.Selected);
    // The value comes from the selected item, not from what was asked for: after setting
    // published, the picker answers public.
    EXPECT_EQ(picker->Visibility(), c.Read);
  }
  // Nothing selected reads as default.
  picker->SetItemIndex(-1);
  // The offer at this point holds private, protected and public, so this default is the answer for
  // an empty selection and not one of the items.
  EXPECT_EQ(picker->Visibility(), scDefault);
}

TEST_F(Pickers, ChangingTheOfferOrTheLanguageKeepsAnOfferedVisibility) {
  QComboBox combo;
  // Declared after the combo box, so it is destroyed first. In the opposite order the combo box
  // would destroy an enhancer that lives on the stack.
  TVisibilityEnhancer picker(&combo);
  picker.SetVisibility(scProtected);
  // Protected moves from index 4 in the full list to index 1 in this one. The selection therefore
  // has to be carried over by value; keeping the index would lose it.
  picker.SetEnabledVisibilities({scPrivate, scProtected, scPublic});
  EXPECT_EQ(PickerSelection(picker), "protected") << "still offered";
  picker.SetEnabledVisibilities({scPrivate, scPublic});
  // Nearest does not mean the shortest way through the list: protected stands one place before
  // public and two places after private, yet private is expected.
  EXPECT_EQ(PickerSelection(picker), "private") << "the nearest offered";
  picker.SetEnabledVisibilities(AllVisibilities);
  // Widening the offer does not bring protected back, because the picker holds the replacement by
  // now. The next step therefore starts from a value set afresh.
  picker.SetVisibility(scPublic);
  const std::unique_ptr<TNarrowLanguage> narrow = std::make_unique<TNarrowLanguage>();
  picker.SetLanguage(narrow.get());
  // All visibilities are enabled here, so the language alone cuts the list to three.
  EXPECT_EQ(PickerTexts(picker), (QStringList{"default", "private", "public"}));
  EXPECT_EQ(PickerSelection(picker), "public");
  picker.SetLanguage(PascalLanguage);
  picker.SetVisibility(scStrictProtected);
  picker.SetLanguage(narrow.get());
  // Strict protected, set under Pascal, is not known to the narrow language. With default, private
  // and public left, it falls back to private.
  EXPECT_EQ(PickerSelection(picker), "private");
  // The narrow language is declared after the picker and so is destroyed before it. Switching back
  // first keeps the picker from being left with a pointer to a dead language.
  picker.SetLanguage(PascalLanguage);
}

// In a group box the offer decides which radios are enabled, not which exist. The radios keep
// their places, whatever the offer is.
TEST_F(Pickers, TheGroupBoxAlwaysShowsEightRadiosInTwoColumns) {
  QWidget window;
  auto* box = new QGroupBox(QStringLiteral("Visibility"), &window);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(box);
  window.resize(320, 200);
  auto* picker = new TVisibilityEnhancer(box);
  int changes = 0;
  // Attached before the offer and the first visibility are set, so the count further down also
  // shows that those two calls fired nothing.
  picker->OnItemIndexChanged = [&] { ++changes; };
  picker->SetEnabledVisibilities({scPrivate, scProtected, scPublic});
  picker->SetVisibility(scPublic);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QList<QRadioButton*> radios = box->findChildren<QRadioButton*>();
  ASSERT_EQ(radios.size(), 8);
  // A plain group box has no item list of its own, so the picker's target is a proxy object. The
  // cast reaches its Button method, which finds a radio by visibility instead of by position.
  auto* proxy = dynamic_cast<TVisibilityEnhancerGroupBox*>(picker->Target());
  ASSERT_NE(proxy, nullptr);
  QRadioButton* byVisibility[8];
  for (int v = 0; v < 8; ++v) byVisibility[v] = proxy->Button(TVisibility(v));
  EXPECT_EQ(byVisibility[scDefault]->text(), "default");
  EXPECT_EQ(byVisibility[scProtected]->text(), "protected");
  // "default" heads the first column, "protected" the second.
  const int column1 = byVisibility[scDefault]->x();
  const int column2 = byVisibility[scProtected]->x();
  EXPECT_GT(column2, column1);
  EXPECT_EQ(byVisibility[scProtected]->y(), byVisibility[scDefault]->y());
  for (int v = 0; v < 8; ++v) {
    SCOPED_TRACE(v);
    // The columns fill downwards: ordinals 0 to 3 stand on the left, 4 to 7 on the right.
    EXPECT_EQ(byVisibility[v]->x(), v < 4 ? column1 : column2);
    // The remainder is the row. Rows 1 to 3 must lie below the radio before them; ordinals 0 and 4
    // head a column and have nothing above.
    if (v % 4) {
      EXPECT_GT(byVisibility[v]->y(), byVisibility[v - 1]->y());
    }
    const bool offered = v == scPrivate || v == scProtected || v == scPublic;
    EXPECT_EQ(byVisibility[v]->isEnabled(), offered);
    EXPECT_EQ(byVisibility[v]->isChecked(), v == scPublic);
    EXPECT_LE(byVisibility[v]->geometry().right(), box->width()) << "inside the box";
  }
  byVisibility[scProtected]->click();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(picker->Visibility(), scProtected);
  EXPECT_FALSE(byVisibility[scPublic]->isChecked());
  byVisibility[scProtected]->click();
  EXPECT_TRUE(byVisibility[scProtected]->isChecked()) << "a click on the checked radio keeps it";
  picker->SetVisibility(scPrivate);
  // The two events come from the two clicks on protected. The second one counts although the radio
  // was already checked, and SetVisibility adds none.
  EXPECT_EQ(changes, 2) << "setting from code fires nothing";
  EXPECT_TRUE(byVisibility[scPrivate]->isChecked());
  SaveScreenshot(&window, QStringLiteral("TVisibilityEnhancer-groupbox"));
}

// A radio group holds just the offered visibilities, unlike the group box with its disabled
// radios. Its own caption gives way to the picker's.
TEST_F(Pickers, TheRadioGroupGetsTwoColumnsAndTheCaptionVisibility) {
  TRadioGroup group;
  group.SetCaption(QStringLiteral("Scope"));
  auto* picker = new TVisibilityEnhancer(&group);
  picker->SetEnabledVisibilities({scPrivate, scProtected, scPublic, scPublished});
  picker->SetVisibility(scProtected);
  EXPECT_EQ(group.Columns(), 2);
  EXPECT_EQ(group.Caption(), "Visibility");
  EXPECT_EQ(group.Items(), (QStringList{"private", "protected", "public", "published"}));
  EXPECT_EQ(group.ItemIndex(), 1);
  group.resize(300, 110);
  group.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&group));
  // Four items in two columns make two rows, filled downwards: items 0 and 1 share the left
  // column, 2 and 3 the right one.
  EXPECT_EQ(group.Button(0)->x(), group.Button(1)->x()) << "first column";
  EXPECT_GT(group.Button(2)->x(), group.Button(0)->x()) << "second column";
  // The button number is the position among the offered items, so published is 3 here although it
  // is 6 in the full list.
  group.Button(3)->click();
  EXPECT_EQ(picker->Visibility(), scPublished);
  SaveScreenshot(&group, QStringLiteral("TVisibilityEnhancer-radiogroup"));
}

// A control that is its own items target.
class TItemsList : public QWidget, public IItemsTarget {
public:
  int GetItemIndex() const override { return Index; }
  TPickerItems GetItems() const override { return Items; }
  // New items drop the selection, so whoever fills the list has to set the index again afterwards.
  void SetItems(const TPickerItems& Value) override {
    Items = Value;
    Index = -1;
  }
  // Stored without a range check; keeping the index within Items is up to the caller.
  void SetItemIndex(int Value) override { Index = Value; }
  TPickerItems Items;
  int Index = -1;
};

TEST_F(Pickers, AnItemsTargetIsDrivenDirectlyAndOtherControlsAreRefused) {
  TItemsList list;
  auto* picker = new TVisibilityEnhancer(&list);
  // The control implements the interface itself, so no proxy stands between. The cast is needed
  // because the interface part of the object may have another address than its QWidget part.
  EXPECT_EQ(picker->Target(), static_cast<IItemsTarget*>(&list));
  picker->SetVisibility(scPublished);
  // value() gives an empty item for an index of -1, so a missing selection fails the comparison
  // instead of reading outside the list.
  EXPECT_EQ(list.Items.value(list.Index).Text, "published");

  QLineEdit edit;
  const qsizetype childrenBefore = edit.children().size();
  try {
    // When the constructor throws, the new expression frees the memory and the finished base parts
    // are destroyed. The child count below proves that the line edit kept no trace of the attempt.
    new TVisibilityEnhancer(&edit);
    ADD_FAILURE() << "no exception";
  } catch (const ENotSupportedException& E) {
    EXPECT_EQ(E.Message(), "unsupported control type: QLineEdit");
  }
  EXPECT_EQ(edit.children().size(), childrenBefore) << "nothing left on the control";
}

TEST_F(Pickers, TheEnhancerDiesWithItsControl) {
  // A QPointer becomes null when its object is destroyed, so it can be asked after the block has
  // ended the combo box and, with it, the enhancer.
  QPointer<TVisibilityEnhancer> picker;
  {
    QComboBox combo;
    picker = new TVisibilityEnhancer(&combo);
  }
  EXPECT_TRUE(picker.isNull());
}

// --- hint directives ---------------------------------------------------------------------------

TEST(HintDirs, TheHintListsCurrentAndAvailableDirectives) {
  QToolButton button;
  THintDirs dirs(&button);
  dirs.SetTarget(&button);
  // Linking the button gives it the drop-down part and the first tooltip, before any directive is
  // set.
  EXPECT_EQ(button.popupMode(), QToolButton::MenuButtonPopup);
  EXPECT_EQ(button.toolTip(), "Current: []\nAvailable: [deprecated, platform, library, experimental, align]");
  dirs.SetHintDirectives({hdDeprecated});
  // The message is shown as it was given, quotes included. Each setter refreshes the tooltip, so
  // the order of the two calls does not matter to the final text.
  dirs.SetDeprecatedInfo(QStringLiteral("'msg'"));
  EXPECT_EQ(button.toolTip(),
            "Current: [deprecated 'msg']\nAvailable: [deprecated 'msg', platform, library, experimental, align]");
  // Deprecated is no longer current, but its message is kept and still shown among the available
  // directives.
  dirs.SetHintDirectives({hdPlatform, hdAlign});
  EXPECT_EQ(button.toolTip(),
            "Current: [platform, align]\nAvailable: [deprecated 'msg', platform, library, experimental, align]");
}

// Clicks the button (or its drop-down part) and drives the dialog that opens.
bool ClickAndDrive(QToolButton& Button, bool DropDown, const std::function<void(TKvHintDirsForm*)>& Drive,
                   const QString& Screenshot = {}) {
  return RunModal(
      [&] {
        // The main part can be clicked from code. The drop-down part needs a real mouse press at
        // the right place, because click() has no position.
        if (!DropDown) {
          Button.click();
          return;
        }
        // QToolButton's own initStyleOption is protected, so the option is filled by hand. The
        // style needs the menu sub-control and the popup feature to work out where the arrow is.
        QStyleOptionToolButton option;
        option.initFrom(&Button);
        option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
        option.features = QStyleOptionToolButton::MenuButtonPopup;
        const QRect arrow =
            Button.style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, &Button);
        QTest::mouseClick(&Button, Qt::LeftButton, {}, arrow.center());
        // The dialog opens once the press has been handled.
        QTest::qWait(50);
      },
      [&](QWidget* Dialog) {
        auto* form = qobject_cast<TKvHintDirsForm*>(Dialog);
        // A failed ASSERT leaves just this lambda, so Drive is never called with a null form.
        ASSERT_NE(form, nullptr);
        Drive(form);
      },
      Screenshot);
}

// Runs the dialog three times on the same object, each run starting from the result of the one
// before. Align has no box in the dialog and must survive every run.
TEST(HintDirs, TheDialogEditsTheFourDirectivesAndKeepsAlign) {
  QWidget window;
  auto* button = new QToolButton(&window);
  button->setText(QStringLiteral("Hint Directives..."));
  button->move(20, 20);
  window.resize(300, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The window is the owner here and the button just the target, so the two need not be the same
  // widget.
  THintDirs dirs(&window);
  dirs.SetTarget(button);
  dirs.SetHintDirectives({hdDeprecated, hdAlign});
  dirs.SetDeprecatedInfo(QStringLiteral("'use TNew'"));

  // OK with one box more: the box's directive is added and align stays.
  EXPECT_TRUE(ClickAndDrive(
      *button, false,
      [&](TKvHintDirsForm* Form) {
        EXPECT_EQ(Form->windowTitle(), "Hint Directives");
        EXPECT_TRUE(Form->DeprecatedBox()->isChecked());
        EXPECT_TRUE(Form->DeprecatedInfoEdit()->isEnabled());
        EXPECT_EQ(Form->DeprecatedInfoEdit()->text(), "'use TNew'");
        EXPECT_EQ(Form->DeprecatedInfoEdit()->placeholderText(), "deprecated message");
        EXPECT_FALSE(Form->PlatformBox()->isChecked());
        EXPECT_TRUE(Form->PlatformBox()->font().bold());
        const QPoint under = button->mapToGlobal(QPoint(0, button->height()));
        EXPECT_EQ(Form->pos(), under) << "placed under the button";
        Form->PlatformBox()->click();
        Form->OKBtn()->click();
      },
      QStringLiteral("TKvHintDirsForm-deprecated")));
  EXPECT_EQ(dirs.HintDirectives(), (THintDirectives{hdDeprecated, hdPlatform, hdAlign}));
  EXPECT_TRUE(button->toolTip().startsWith(QStringLiteral("Current: [deprecated 'use TNew', platform, align]")));

  // Cancel keeps both values, also through the drop-down part.
  EXPECT_TRUE(ClickAndDrive(*button, true, [&](TKvHintDirsForm* Form) {
    Form->DeprecatedBox()->click();
    EXPECT_FALSE(Form->DeprecatedInfoEdit()->isEnabled());
    // Text can be set from code although the edit is disabled. That gives Cancel a changed message
    // to throw away as well as a changed box.
    Form->DeprecatedInfoEdit()->setText(QStringLiteral("changed"));
    Form->CancelBtn()->click();
  }));
  EXPECT_EQ(dirs.HintDirectives(), (THintDirectives{hdDeprecated, hdPlatform, hdAlign}));
  EXPECT_EQ(dirs.DeprecatedInfo(), "'use TNew'");

  // Unchecked deprecated still hands its message back.
  EXPECT_TRUE(ClickAndDrive(*button, true, [&](TKvHintDirsForm* Form) {
    Form->DeprecatedBox()->click();
    Form->DeprecatedInfoEdit()->setText(QStringLiteral("kept text"));
    Form->OKBtn()->click();
  }));
  EXPECT_EQ(dirs.HintDirectives(), (THintDirectives{hdPlatform, hdAlign}));
  // OK takes the text whatever the state of the box, so a message is not lost when deprecated is
  // switched off for a while.
  EXPECT_EQ(dirs.DeprecatedInfo(), "kept text");

  // Unlinked, the button opens nothing.
  dirs.SetTarget(nullptr);
  button->click();
  // Gives an opening that was merely queued the chance to happen before the check for a modal
  // window.
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(HintDirs, TheDialogStaysInsideTheWorkArea) {
  const QRect area(0, 0, 1000, 700);
  const QSize size(300, 200);
  struct Case {
    const char* Name;
    QPoint P;
    QPoint Expected;
  };
  // With a 300 by 200 form in a 1000 by 700 area, the top left corner may go no further than 700,
  // 500. A wish for y = 650 would end at 850, so it is pulled back to 700 - 200 = 500. Positions
  // left of or above the area are raised to its edge.
  const Case cases[] = {
      {"room below", {100, 100}, {100, 100}},
      {"too low", {100, 650}, {100, 500}},
      {"too far right", {900, 100}, {700, 100}},
      {"left of the area", {-50, 100}, {0, 100}},
      {"above the area", {100, -20}, {100, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(HintDirsFormPosition(c.P, size, area), c.Expected);
  }
}

// --- calling conventions and parameter specifiers ----------------------------------------------

TEST(CallConventions, NineItemsAndOnlyValidOrdinals) {
  // The old entry shows that filling replaces the list instead of adding to it.
  QStringList items{QStringLiteral("old")};
  TCallConventionHelper::FillItems(items);
  EXPECT_EQ(items, (QStringList{"default", "register", "pascal", "cdecl", "stdcall", "export", "safecall", "far",
                                "varargs"}));
  QComboBox combo;
  TCallConventionHelper::FillItems(&combo);
  EXPECT_EQ(combo.count(), 9);
  TCallConvention convention = ccStdCall;
  // The helper works on the variable itself: the checks below read convention, not the helper,
  // after each SetAsInteger.
  TCallConventionHelper helper(convention);
  EXPECT_EQ(helper.AsInteger(), 4);
  // 9 is the first ordinal past the nine items, and -1 is what a combo box reports without a
  // selection. Both must leave the convention as it was.
  for (int ignored : {9, -1, 100}) {
    helper.SetAsInteger(ignored);
    EXPECT_EQ(convention, ccStdCall) << ignored;
  }
  helper.SetAsInteger(3);
  EXPECT_EQ(convention, ccCDecl);
  helper.SetAsInteger(8);
  EXPECT_EQ(convention, ccVarArgs);
}

TEST(ParamSpecifiers, TheLanguageDecidesTheOffer) {
  QComboBox combo;
  // Without a known language a plain value parameter is all there is to choose.
  LoadParamSpecifiers(&combo, lanUndefined);
  ASSERT_EQ(combo.count(), 1);
  EXPECT_EQ(combo.itemText(0), "none");
  SetParamSpecifier(&combo, psVar);
  EXPECT_EQ(combo.currentText(), "none") << "not offered: the first item";
  // The request for var is not remembered anywhere: reading gives the specifier of the item that
  // was selected instead.
  EXPECT_EQ(GetParamSpecifier(&combo), psValue);

  LoadParamSpecifiers(&combo, lanPascal);
  QStringList texts;
  for (int i = 0; i < combo.count(); ++i) texts << combo.itemText(i);
  EXPECT_EQ(texts, (QStringList{"none", "const", "var", "out"}));
  EXPECT_EQ(combo.currentIndex(), -1) << "no selection after loading";
  EXPECT_EQ(GetParamSpecifier(&combo), psValue) << "no selection reads as a value parameter";
  for (TParamSpecifier s : {psValue, psConst, psVar, psOut}) {
    SetParamSpecifier(&combo, s);
    EXPECT_EQ(GetParamSpecifier(&combo), s);
  }
  // Params is not among the four Pascal items, so the first one is selected, as in the list with a
  // single item.
  SetParamSpecifier(&combo, psParams);
  EXPECT_EQ(combo.currentText(), "none");
}

}  // namespace
}  // namespace kyx::test
