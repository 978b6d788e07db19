// The "Key bindings" option page over a keymap of four test commands with defaults: loading,
// duplicate marking, the suggestion buttons, applying back to the keymap, the report and the
// page inside the options dialog.
#include "IDEExplorer/DelphiIDE/KeymapTestSupport.h"
#include "IDEExplorer/Options/OptionsDialogTestSupport.h"

#include "Controls/ComCtrlsEx.Buttons.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "Controls/KeyBindFrames.h"
#include "Controls/Txtdsfrm.h"
#include "IDEExplorer/DelphiIDE/Kyx.ShortCuts.h"
#include "IDEExplorer/Options/BindingsFrm.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/Clipbrd.h"
#include "World/FormStates.h"
#include "World/TextStrm.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <memory>

namespace kyx {
namespace {

// Drives the key bindings page through its widgets and compares the row's shortcut text, the
// numeric value stored beside it and the keymap. A test normally prepares the keymap first and
// then calls CreatePage, which loads it into the rows. Edits show in the rows at once, and the
// tests look for them in the keymap after ApplySettings or the dialog's OK. The commands have
// fixed keymap indexes 0 to 3, which stay the same when the list is sorted by caption.
TShortCut Sc(uint16_t Key, TShiftState Shift = {}) { return ShortCut(Key, Shift); }

// Name is what the keymap stores for the double-click command, Caption is what the rows and the
// combo box show, and a Default of 0 means that no shortcut is suggested.
struct TTestCommand {
  const char* Name;
  const char* Caption;
  TShortCut Default;
};

// Open (Ctrl+O), Save (F12), Locate (Ctrl+F4; the keymap's default double-click command), Build
// (no default), in keymap order.
const TTestCommand Commands[] = {
    {"KyxOpenAction", "Open Unit", ShortCut('O', {ssCtrl})},
    {"KyxSaveAction", "Save Unit", ShortCut(VK_F12, {})},
    {"SyncJarnexExplorerAction", "Locate Position", ShortCut(VK_F1 + 3, {ssCtrl})},
    {"KyxBuildAction", "Build", 0},
};

// Replaces the action list with four commands of its own, so that row counts, indexes and report
// texts can be written out in full. The helpers find rows by caption, which keeps them valid in
// either sort order.
class BindingsPageTest : public test::KeymapTest {
protected:
  void SetUp() override {
    KeymapTest::SetUp();
    SmallList = new TActionList(&Owner);
    for (const TTestCommand& command : Commands) {
      auto* action = new TAction(SmallList);
      action->setObjectName(QString::fromLatin1(command.Name));
      action->SetCaption(QString::fromLatin1(command.Caption));
      action->SetCategory(QStringLiteral("Kyx"));
    }
    // The list has to be in place before the defaults are defined, because ActionObject(i) below
    // looks the commands up in the keymap, and index i must meet the same entry of Commands.
    SetKyxActionList(SmallList);
    for (int i = 0; i < 4; ++i) Keymap()->DefineDefault(Keymap()->ActionObject(i), Commands[i].Default);
  }
  void TearDown() override {
    // The page goes first, while the form state store and the keymap it works with still exist;
    // both are taken down after it.
    Holder.reset();
    FinalizeFormStateStore();
    KeymapTest::TearDown();
  }

  static TKyxKeyBindings* Keymap() { return KyxKeyBindings(); }

  // A new page in a window of its own (its parent gives it its images).
  void CreatePage() {
    // Assigning a new holder destroys the old one together with the page inside it, so a second
    // call in a test starts from a fresh page. Pointers to rows or controls of the earlier page
    // are invalid from here on.
    Holder = std::make_unique<QWidget>();
    Page = TBaseFrame::Create<TKyxBindingsForm>(Holder.get());
    Page->Initialize();
    // Loading comes after Initialize and takes over the keymap as it is now; what a test sets in
    // the keymap later needs another CreatePage.
    Page->LoadSettings();
  }

  TKeyBindingsListView* List() const { return Page->ListView(); }
  // Gives null for an unknown caption. Text, Value, Marked and Focus use the result unchecked, so
  // they must be given a caption that is in the list.
  TListItem* Row(const QString& Caption) const {
    for (int i = 0; i < List()->Items().Count(); ++i)
      if (List()->Items()[i]->Caption() == Caption) return List()->Items()[i];
    return nullptr;
  }
  // Sub-item 0 holds the readable text and sub-item 1 the shortcut as a decimal number;
  // RowShortCut is tested against the second one.
  QString Text(const QString& Caption) const { return Row(Caption)->SubItems().Strings(0); }
  QString Value(const QString& Caption) const { return Row(Caption)->SubItems().Strings(1); }
  bool Marked(const QString& Caption) const {
    const int image = Row(Caption)->ImageIndex();
    // Without the first condition a row with no image would count as marked whenever the warning
    // picture is missing too and both indexes are -1.
    return image >= 0 && image == List()->WarningImage();
  }
  void Focus(const QString& Caption) const {
    // Selection and focus are separate states of the list, so both are moved to the row; the
    // hot-key box then shows and edits that row.
    List()->SetItemIndex(Row(Caption)->Index());
    List()->SetItemFocused(Row(Caption));
  }
  // Types the combination into the hot-key box for the focused row.
  void TypeHotKey(Qt::Key Key, Qt::KeyboardModifiers Modifiers) const {
    QTest::keyClick(Page->HotKeyEdit(), Key, Modifiers);
  }
  // Follows the current row order, which equals the keymap order as long as the list is not sorted
  // by command.
  QStringList Texts() const {
    QStringList texts;
    for (int i = 0; i < List()->Items().Count(); ++i) texts << List()->Items()[i]->SubItems().Strings(0);
    return texts;
  }

  QObject Owner;
  TActionList* SmallList = nullptr;
  // Declared before Holder, so it is destroyed after it and the images outlast the page.
  TJarnexImagesDM Images;
  std::unique_ptr<QWidget> Holder;
  // Not owning: the page belongs to Holder and is dangling once Holder is reset.
  TKyxBindingsForm* Page = nullptr;
};

TEST_F(BindingsPageTest, LoadingShowsTextValueAndIndexOfEveryCommandAndTheComboItems) {
  Keymap()->SetActionShortCut(0, Sc('O', {ssCtrl}));
  Keymap()->SetActionShortCut(2, Sc(0xBF, {ssCtrl}));  // the "/" key
  Keymap()->SetDblClickAction(QStringLiteral("KyxSaveAction"));
  CreatePage();

  ASSERT_EQ(List()->Items().Count(), 4);
  EXPECT_EQ(Text("Open Unit"), "Ctrl+O");
  EXPECT_EQ(Value("Open Unit"), QString::number(Sc('O', {ssCtrl})));
  EXPECT_EQ(Text("Locate Position"), ShortcutToTextEx(Sc(0xBF, {ssCtrl})));
  // Save Unit has F12 as its default, yet the row is empty: loading shows assigned shortcuts and
  // leaves the defaults to the suggestion buttons.
  EXPECT_EQ(Text("Save Unit"), "");
  EXPECT_EQ(Value("Save Unit"), "0");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(TKeyBindingsListView::SourceIndex(List()->Items()[i]), i);
  EXPECT_EQ(List()->ItemFocused(), List()->Items()[0]) << "the first row is focused";
  EXPECT_EQ(Page->HotKeyEdit()->HotKey(), Sc('O', {ssCtrl}));

  QComboBox* combo = Page->DblClickCombo();
  // One entry for "<no action>" and four for the commands.
  ASSERT_EQ(combo->count(), 5);
  EXPECT_EQ(combo->itemText(0), "<no action>");
  // The item data is the command's keymap index, so the entry without a command needs a negative
  // number; Build, the last command, has 3.
  EXPECT_EQ(combo->itemData(0).toInt(), -3);
  EXPECT_EQ(combo->itemText(4), "Build");
  EXPECT_EQ(combo->itemData(4).toInt(), 3);
  // The keymap was given the name KyxSaveAction and the combo box shows the caption that belongs
  // to it.
  EXPECT_EQ(combo->currentText(), "Save Unit");
  EXPECT_TRUE(Page->KeyBindingsEnabled());
  EXPECT_FALSE(Page->DuplicatesLbl()->isEnabled());
}

TEST_F(BindingsPageTest, TheSwitchAndAMissingDoubleClickCommandAreLoadedAsStored) {
  // A name that no command has and an empty name both have to end at the first entry.
  for (const char* stored : {"KyxGoneAction", ""}) {
    SCOPED_TRACE(stored);
    Keymap()->SetDblClickAction(QString::fromLatin1(stored));
    Keymap()->SetEnabled(false);
    CreatePage();
    EXPECT_EQ(Page->DblClickCombo()->currentIndex(), 0);
    EXPECT_EQ(Page->DblClickCombo()->currentText(), "<no action>");
    EXPECT_FALSE(Page->KeyBindingsEnabled());
    EXPECT_FALSE(Page->EnabledBox()->isChecked());
  }
}

TEST_F(BindingsPageTest, CollidingShortcutsMarkBothRowsAndClearingOneUnmarksBoth) {
  Keymap()->SetActionShortCut(0, Sc('O', {ssCtrl}));
  Keymap()->SetActionShortCut(1, Sc('O', {ssCtrl}));
  CreatePage();
  // Marked answers false when there is no warning picture, so the checks that a row is unmarked
  // would prove nothing without this.
  ASSERT_GE(List()->WarningImage(), 0) << "the page's image list has the picture";
  EXPECT_TRUE(Marked("Open Unit"));
  EXPECT_TRUE(Marked("Save Unit"));
  EXPECT_FALSE(Marked("Locate Position")) << "rows without a shortcut never collide";
  EXPECT_FALSE(Marked("Build"));
  EXPECT_TRUE(Page->DuplicatesLbl()->isEnabled());

  Focus("Save Unit");
  EXPECT_EQ(Page->HotKeyEdit()->HotKey(), Sc('O', {ssCtrl})) << "selecting a row loads its value";
  Page->HotKeyEdit()->setFocus();
  // Typing replaces the value of the focused row. Open Unit was not touched, but it loses its mark
  // as well because the collision is looked for again over the rows.
  TypeHotKey(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Text("Save Unit"), "Ctrl+S");
  EXPECT_EQ(Value("Save Unit"), QString::number(Sc('S', {ssCtrl})));
  EXPECT_FALSE(Marked("Open Unit"));
  EXPECT_FALSE(Marked("Save Unit"));
  EXPECT_FALSE(Page->DuplicatesLbl()->isEnabled());

  // A collision typed on the list is marked at once.
  Focus("Build");
  List()->setFocus();
  // The key goes to the inner view, which is the widget that receives the list's keyboard input.
  // Ctrl+S now belongs to Save Unit from the step before, so both rows are marked.
  QTest::keyClick(List()->ReportView(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Text("Build"), "Ctrl+S");
  EXPECT_TRUE(Marked("Build"));
  EXPECT_TRUE(Marked("Save Unit"));
}

TEST_F(BindingsPageTest, PlainLettersOnTheListKeepTheirEffectModifiedOnesAreAssigned) {
  CreatePage();
  Focus("Build");
  List()->setFocus();
  // An unmodified letter belongs to the list's own keyboard handling, so it must not turn into a
  // shortcut; with Ctrl the same key is assigned.
  QTest::keyClick(List()->ReportView(), Qt::Key_K);
  EXPECT_EQ(Text("Build"), "") << "a plain letter is not assigned";
  QTest::keyClick(List()->ReportView(), Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(Text("Build"), "Ctrl+K");
}

TEST_F(BindingsPageTest, TheSuggestionButtonsAndClearAll) {
  Keymap()->SetActionShortCut(0, Sc('P', {ssCtrl}));  // the user's own, not the default
  CreatePage();

  QTest::mouseClick(Page->SuggestUndefinedBtn(), Qt::LeftButton);
  // Open Unit keeps Ctrl+P although its default is Ctrl+O, and Build stays empty because its
  // default is 0.
  EXPECT_EQ(Texts(), (QStringList{"Ctrl+P", "F12", "Ctrl+F4", ""})) << "only the empty rows get their defaults";
  EXPECT_EQ(Value("Save Unit"), QString::number(Sc(VK_F12)));

  QTest::mouseClick(Page->ClearAllBtn(), Qt::LeftButton);
  EXPECT_EQ(Texts(), (QStringList{"", "", "", ""}));
  // Clearing has to reset the number too, since that is what RowShortCut reads; an empty text
  // alone would not remove the shortcut.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(List()->Items()[i]->SubItems().Strings(1), "0");

  // Gives F12 to both rows on purpose, so that the next button has a collision to resolve.
  for (const char* caption : {"Open Unit", "Save Unit"}) {
    Focus(QString::fromLatin1(caption));
    Page->HotKeyEdit()->setFocus();
    TypeHotKey(Qt::Key_F12, Qt::NoModifier);
  }
  EXPECT_TRUE(Marked("Open Unit")) << "the user's F12 on Open ...";
  // Unlike the button for undefined rows, this one overwrites: Open Unit goes from F12 back to
  // Ctrl+O, which leaves F12 to Save Unit alone.
  QTest::mouseClick(Page->SuggestAllBtn(), Qt::LeftButton);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(TKyxBindingsForm::RowShortCut(List()->Items()[i]), Commands[i].Default) << i;
    EXPECT_EQ(Texts()[i], ShortcutToTextEx(Commands[i].Default)) << i;
  }
  EXPECT_FALSE(Page->DuplicatesLbl()->isEnabled()) << "... gives way to the default, no collision is left";
}

TEST_F(BindingsPageTest, ApplyingReachesTheKeymapInOneBatchAndANewLoadShowsIt) {
  Keymap()->SetActionShortCut(0, Sc('O', {ssCtrl}));
  CreatePage();
  // Sorted by caption the rows are Build, Locate Position, Open Unit, Save Unit, so row numbers
  // and keymap indexes now differ.
  Page->SetSortOnCommand(true);
  EXPECT_EQ(List()->Items()[0]->Caption(), "Build");

  Focus("Build");
  Page->HotKeyEdit()->setFocus();
  TypeHotKey(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
  Focus("Open Unit");
  Page->HotKeyEdit()->setFocus();
  // Delete without a modifier empties the hot-key box and is not taken as a shortcut itself.
  TypeHotKey(Qt::Key_Delete, Qt::NoModifier);
  EXPECT_EQ(Text("Open Unit"), "");
  Page->DblClickCombo()->setCurrentIndex(Page->DblClickCombo()->findText(QStringLiteral("Locate Position")));
  Page->EnabledBox()->setChecked(false);

  int changes = 0;
  // Created after the setup, so the count covers just the changes made by ApplySettings. Two
  // shortcuts, the double-click command and the switch have changed, but one notification is
  // expected.
  TKyxKeyBindingsObserver observer;
  observer.OnChange = [&](TObject*) { ++changes; };
  Page->ApplySettings();
  EXPECT_EQ(changes, 1) << "the keymap applies the page's changes once";
  // Build is the first row but has keymap index 3. A page that applied by row position would put
  // Ctrl+Shift+B on Open Unit instead.
  EXPECT_EQ(Keymap()->ActionShortCut(3), Sc('B', {ssCtrl, ssShift}));
  EXPECT_EQ(Keymap()->ActionShortCut(0), 0);
  EXPECT_EQ(Keymap()->DblClickAction(), "SyncJarnexExplorerAction");
  EXPECT_FALSE(Keymap()->Enabled());

  // The new page shows whether everything was really stored, as nothing is left of the widgets
  // edited above.
  CreatePage();
  EXPECT_TRUE(Page->SortOnCommand()) << "the sort mode comes back from the window state store";
  EXPECT_TRUE(Page->SortOnCommandBox()->isChecked());
  EXPECT_EQ(List()->Items()[0]->Caption(), "Build");
  EXPECT_EQ(Text("Build"), ShortcutToTextEx(Sc('B', {ssCtrl, ssShift})));
  EXPECT_EQ(Text("Open Unit"), "");
  EXPECT_EQ(Page->DblClickCombo()->currentText(), "Locate Position");
  EXPECT_FALSE(Page->KeyBindingsEnabled());

  // "<no action>" stores an empty command name.
  Page->DblClickCombo()->setCurrentIndex(0);
  Page->EnabledBox()->setChecked(true);
  Page->SetSortOnCommand(false);
  Page->ApplySettings();
  EXPECT_EQ(Keymap()->DblClickAction(), "");
  EXPECT_TRUE(Keymap()->Enabled());
  CreatePage();
  EXPECT_FALSE(Page->SortOnCommand());
  // Without sorting the rows are back in keymap order, where Open Unit has index 0.
  EXPECT_EQ(List()->Items()[0]->Caption(), "Open Unit");
}

TEST_F(BindingsPageTest, ARowWhoseValueIsNoNumberAppliesAsNoShortcut) {
  Keymap()->SetActionShortCut(1, Sc(VK_F12));
  CreatePage();
  // "F12" is a valid shortcut name but not a number, and the value column is read as a number. The
  // row therefore counts as 0, and applying removes the F12 that the keymap had before.
  Row("Save Unit")->SubItems().SetStrings(1, QStringLiteral("F12"));
  EXPECT_EQ(TKyxBindingsForm::RowShortCut(Row("Save Unit")), 0);
  Page->ApplySettings();
  EXPECT_EQ(Keymap()->ActionShortCut(1), 0);
}

TEST_F(BindingsPageTest, TheReportPadsTheShortcutTextsToTheLongestInListOrder) {
  Keymap()->SetActionShortCut(0, Sc('O', {ssCtrl}));
  Keymap()->SetActionShortCut(1, Sc(VK_F12));
  Keymap()->SetActionShortCut(2, Sc(VK_F1 + 3, {ssCtrl, ssShift}));
  CreatePage();
  Page->SetSortOnCommand(true);
  TTextString stream;
  Page->WriteReport(stream);
  // The longest text, Shift+Ctrl+F4, has 13 characters, so each text is padded to 13 before the
  // two spaces and the arrow. Build has no shortcut and starts with 15 spaces.
  EXPECT_EQ(stream.Text(),
            "               =>  Build\r\n"
            "Shift+Ctrl+F4  =>  Locate Position\r\n"
            "Ctrl+O         =>  Open Unit\r\n"
            "F12            =>  Save Unit\r\n");

  QTest::mouseClick(Page->ClearAllBtn(), Qt::LeftButton);
  TTextString empty;
  Page->WriteReport(empty);
  // With all texts empty the width is 0, and just the fixed separator with its two spaces on
  // either side of the arrow is left.
  EXPECT_EQ(empty.Text(), "  =>  Build\r\n  =>  Locate Position\r\n  =>  Open Unit\r\n  =>  Save Unit\r\n");
}

// "Report..." through the destination dialog to the clipboard; a cancelled dialog writes nothing.
TEST_F(BindingsPageTest, TheReportButtonWritesToTheChosenDestination) {
  Keymap()->SetActionShortCut(1, Sc(VK_F12));
  CreatePage();
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    // Set again in each pass, so an unchanged clipboard after Cancel can be told from a written
    // one.
    Clipboard().SetText(QStringLiteral("before"));
    // The click opens a modal dialog and does not return until it closes, so the answer has to be
    // given from the second callback. The clipboard is chosen in both passes, which leaves the
    // button as the only difference.
    ASSERT_TRUE(test::RunModal([&] { Page->ReportBtn()->click(); }, [&](QWidget* W) {
      auto* form = qobject_cast<TTextDestinationForm*>(W);
      ASSERT_NE(form, nullptr);
      form->ClipboardRadio()->setChecked(true);
      (ok ? form->OKBtn() : form->CancelBtn())->click();
    }));
    // The list is unsorted here, so the lines are in keymap order; F12 sets the width to 3, and
    // rows without a shortcut start with five spaces.
    EXPECT_EQ(Clipboard().GetText(), ok ? QStringLiteral("     =>  Open Unit\r\nF12  =>  Save Unit\r\n"
                                                          "     =>  Locate Position\r\n     =>  Build\r\n")
                                         : QStringLiteral("before"));
  }
  EXPECT_EQ(Page->TextOutDialog().Destination, tdClipboard);
}

TEST_F(BindingsPageTest, TheReportDialogIsSetUpForThePage) {
  CreatePage();
  // These settings are there as soon as the page is created; the dialog need not be opened first.
  const TTextOutDialog& dialog = Page->TextOutDialog();
  EXPECT_EQ(dialog.FontName, "Arial");
  EXPECT_EQ(dialog.Header, "Corvane Quillion Key Bindings");
  EXPECT_FALSE(dialog.PageNumbers);
  EXPECT_TRUE(dialog.EnabledDestinations == TTextDestinations::All());
}

TEST_F(BindingsPageTest, RegisteredTheDialogOpensOnItAndShowsACollision) {
  Keymap()->SetActionShortCut(0, Sc('O', {ssCtrl}));
  Keymap()->SetActionShortCut(2, Sc('O', {ssCtrl}));
  Keymap()->SetActionShortCut(1, Sc(VK_F12));
  Keymap()->SetDblClickAction(QStringLiteral("KyxOpenAction"));
  RegisterBindingsFrm();
  // A count of 1 also requires that the registry was empty before, so registrations left behind by
  // another test would show here.
  EXPECT_EQ(EnvOptionsRegistry().Count(), 1);
  EXPECT_EQ(EnvOptionsRegistry().Forms(0)->OptionsID(), "KeyBindings");
  EXPECT_EQ(EnvOptionsRegistry().Forms(0)->Description(), "Key bindings");
  {
    test::TShownOptionsDialog shown(TKyxBindingsForm::Class(), QStringLiteral("KeyBindings"), QSize(760, 460));
    auto* page = shown.Page<TKyxBindingsForm>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->DuplicatesLbl()->isEnabled());
    test::SaveScreenshot(shown.Dialog(), QStringLiteral("TKyxBindingsForm-duplicates"));
    // OK applies the page.
    page->EnabledBox()->setChecked(false);
    shown.Close(mrOk);
  }
  EXPECT_FALSE(Keymap()->Enabled());
  UnregisterBindingsFrm();
  EXPECT_EQ(EnvOptionsRegistry().Count(), 0);
}

}  // namespace
}  // namespace kyx
