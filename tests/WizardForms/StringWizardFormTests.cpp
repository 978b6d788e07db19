// "Convert strings", the module string dialog: the rows and what they show, the conversion
// actions with their prefix swap and the double-click cycle, the filter and what Convert then
// writes back, the duplicate check, renaming in place, following the editor, sorting, the
// custom state, the options button with a stub page, and the editor of type 127.
#include "WizardForms/Kyx.StringWizard.Form.h"
#include "WizardFormsTestSupport.h"

#include "Controls/ComCtrlsEx.h"
#include "Controls/KindBtns.h"
#include "Controls/SizingPanels.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Engine/ResStrUtils.h"
#include "Options/Kyx.Options.Form.h"
#include "Options/Kyx.Options.Frame.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "Platform/Vcl/ActnList.h"
#include "World/Timers.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QWidgetAction>

namespace kyx::test {
namespace {

const QString ScanFilterPage = QStringLiteral("StringScanFilterOptions");

// The scan filter page the real options come with later: applying it runs OnApply.
class TStubScanFilterPage : public TOptionsFrame {
public:
  using TOptionsFrame::TOptionsFrame;
  // Runs when the options dialog is confirmed. With no callback set, applying the page changes
  // nothing.
  void ApplySettings() override {
    if (OnApply) OnApply();
  }
  // The callback is static because the options dialog creates the frame itself from the registered
  // class, so a test has no instance to set it on. It lasts beyond a test and is cleared in
  // TearDown.
  static inline std::function<void()> OnApply;
};
// The registry is given the address of this object, so it has namespace scope and outlives each
// registration.
const TOptionsFrameClassOf<TStubScanFilterPage> StubScanFilterPage("TKvStringScanOptionsForm", "String scanner",
                                                                    "StringScanFilterOptions");

// The fixture's four entries are added in an order that matches neither the lines, the identifiers
// nor the literals. A row's position in the list therefore differs from the index of its entry in
// Tokens, and mixing up the two shows in the tests.
class StringWizardForm : public PascalEditorTest {
protected:
  void SetUp() override {
    PascalEditorTest::SetUp();
    // The provider is set before a form is created, because the forms load their images from it.
    TBaseForm::SetImageProvider(&Images);
    // A settings file left by an earlier run is removed before the options are initialized, so the
    // values start from the defaults.
    QFile::remove(TResStrOptions::SharedSettingsFileName());
    InitializeResStrUtils();
    // The two prefixes drive most expected names: "S" goes with resource strings and "c" with the
    // other three conversions. They differ in more than case, so a swap is easy to see.
    ResStrOptions().SetIdentPrefix(QStringLiteral("S"));
    ResStrOptions().SetConstPrefix(QStringLiteral("c"));
    ResStrOptions().SetScrollOffset(2);
    for (int i = 0; i < 30; ++i) Buffer.Add(QStringLiteral("  line %1").arg(i));
    // Lines 0-based: the dialog shows them 1-based.
    Add(QStringLiteral("'Hello'"), 12, QStringLiteral("SHello"));
    Add(QStringLiteral("'apple'"), 4, QStringLiteral("SApple"));
    Add(QStringLiteral("'Zebra'"), 20, QStringLiteral("cZebra"), stConst);
    Add(QStringLiteral("'banana'"), 8, QStringLiteral("cBanana"), stUnlocalized);
  }
  // Unregistering runs after each test, including those that did not register the page, so it has
  // to accept a frame that is absent. The image provider is cleared here because Images is a
  // member and is destroyed after TearDown.
  void TearDown() override {
    EnvOptionsRegistry().UnregisterFrame(&StubScanFilterPage);
    TStubScanFilterPage::OnApply = nullptr;
    FinalizeResStrUtils();
    QFile::remove(TResStrOptions::SharedSettingsFileName());
    TBaseForm::SetImageProvider(nullptr);
    PascalEditorTest::TearDown();
  }
  // The identifier is given outright and not computed from the literal, so the expected names do
  // not depend on how CreateResStr builds them.
  void Add(const QString& Literal, int Line, const QString& Ident, TSectionType Conversion = stResourceString) {
    auto* entry = new TStringTokenData(Literal, Line, Conversion);
    entry->SetIdentifier(Ident);
    Tokens.Add(entry);
  }
  // The form is made but not shown; the list, the actions and the following of the editor work
  // without a window. Tests that need keyboard focus or the header's arrows call Show as well.
  // Passing false gives the form no editor at all.
  std::unique_ptr<TKvIdentEditForm> NewForm(bool WithEditor = true) {
    std::unique_ptr<TKvIdentEditForm> form(TBaseForm::Create<TKvIdentEditForm>());
    form->SetEditorInterface(WithEditor ? &Editor : nullptr);
    form->SetStringTokens(&Tokens);
    return form;
  }
  // Returns false if the window does not appear in time, so callers wrap it in an assertion.
  // Activating the form and focusing the list are needed for key strokes to reach the in-place
  // editor.
  bool Show(TKvIdentEditForm* Form) {
    Form->show();
    if (!QTest::qWaitForWindowExposed(Form)) return false;
    QApplication::setActiveWindow(Form);
    Form->ListView()->View()->setFocus();
    QApplication::processEvents();
    return true;
  }
  // Rows are looked up by the literal in the first sub-item, because captions and positions change
  // during a test. A row hidden by the filter or excluded is no longer among the items, so asking
  // for it records a failure and returns null.
  static TListItem* RowOf(TKvIdentEditForm* Form, const QString& Literal) {
    for (int i = 0; i < Form->ListView()->Items().Count(); ++i) {
      TListItem* item = Form->ListView()->Items()[i];
      if (item->SubItems().Strings(0) == Literal) return item;
    }
    ADD_FAILURE() << "no row of " << Literal.toStdString();
    return nullptr;
  }
  // The focus moves before the row is selected, so when the selection changes the row is already
  // the focused one. That matters to the form, which scrolls the editor to the focused row.
  static void SelectOnly(TKvIdentEditForm* Form, TListItem* Item) {
    Form->ListView()->ClearSelection();
    Form->ListView()->SetItemFocused(Item);
    Item->SetSelected(true);
  }
  // The captions come in display order, so one comparison covers the sorting, the filter and the
  // names together.
  static QStringList Captions(TKvIdentEditForm* Form) {
    QStringList captions;
    for (int i = 0; i < Form->ListView()->Items().Count(); ++i) captions << Form->ListView()->Items()[i]->Caption();
    return captions;
  }
  // Runs the dialog through Execute; Drive works it and closes it.
  bool Run(uint8_t& Result, const std::function<void(TKvIdentEditForm*)>& Drive, const QString& Screenshot = {}) {
    bool ok = false;
    // Execute blocks until the dialog closes, so the second callback does its work while the first
    // is still running. Its return value is kept in ok and tells Convert or a rescan from Cancel,
    // while shown tells whether a dialog appeared at all.
    const bool shown = RunModal([&] { ok = TKvIdentEditForm::Execute(Tokens, &Editor, Result); },
                                [&](QWidget* Dialog) {
                                  // A failed assertion in this callback leaves just the callback
                                  // and not the test.
                                  auto* form = qobject_cast<TKvIdentEditForm*>(Dialog);
                                  ASSERT_NE(form, nullptr);
                                  Drive(form);
                                },
                                Screenshot);
    EXPECT_TRUE(shown);
    return ok;
  }
  TTileImageProvider Images;
  TStringList Buffer;
  // The editor keeps a pointer to Buffer, which is therefore declared before it and destroyed
  // after it.
  TTextEditorInterface Editor{&Buffer};
  TStringTokenList Tokens;
};

TEST_F(StringWizardForm, RowsShowIdentifierLiteralLineAndConversionSortedByLine) {
  auto form = NewForm();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Convert strings"));
  EXPECT_EQ(form->minimumSize(), QSize(481, 201));
  TListViewEx* list = form->ListView();
  ASSERT_EQ(list->Columns().Count(), 3);
  // These are the widths of a form without a stored state; the test of the custom state falls back
  // on the same numbers.
  const std::pair<const char*, int> columns[] = {{"Identifier", 220}, {"String value", 250}, {"Line", 90}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list->Columns()[i]->Caption(), QLatin1String(columns[i].first));
    EXPECT_EQ(list->Columns()[i]->Width(), columns[i].second);
  }
  EXPECT_TRUE(list->MultiSelect());
  EXPECT_TRUE(list->RowSelect());
  EXPECT_EQ(form->SortColumn(), 2);
  EXPECT_EQ(Captions(form.get()), (QStringList{"SApple", "cBanana", "SHello", "cZebra"}));
  TListItem* hello = RowOf(form.get(), QStringLiteral("'Hello'"));
  ASSERT_NE(hello, nullptr);
  EXPECT_EQ(hello->SubItems().Strings(1), QStringLiteral("13"));
  EXPECT_EQ(form->RowConversion(hello), stResourceString);
  // RowIndex is the index of the entry in the token list. 'Hello' is the third row displayed but
  // the first entry added, so the result is 0.
  EXPECT_EQ(form->RowIndex(hello), 0);
  EXPECT_EQ(form->RowConversion(RowOf(form.get(), QStringLiteral("'banana'"))), stUnlocalized);
  EXPECT_EQ(form->ScopeLbl()->text(), QStringLiteral("Place Strings in Module implementation"));
  EXPECT_TRUE(form->ScopeLbl()->font().bold());
  // Below the list: what a conversion can change besides the text.
  EXPECT_EQ(form->NoteLbl()->text(),
            QStringLiteral("A literal passed to a PChar or PUtf8Char parameter, or one that selects an overload, can "
                           "change meaning as a resource string: check such calls before converting."));
  // The image of a row is its conversion: one image per kind.
  for (const char* name : {"Make Resourcestring", "Make Constant", "Add Do Not Localize Comment", "Mark Line Custom",
                           "Rename Identifier", "Exclude Identifier", "Scroll Editor Window Up",
                           "Scroll Editor Window Down"})
    EXPECT_TRUE(Images.Loaded.contains(QLatin1String(name))) << name;
  TListItem* apple = RowOf(form.get(), QStringLiteral("'apple'"));
  TListItem* zebra = RowOf(form.get(), QStringLiteral("'Zebra'"));
  TListItem* banana = RowOf(form.get(), QStringLiteral("'banana'"));
  // Images are compared with each other and not with fixed numbers, so the test does not depend on
  // the order in which the form loads them. Equal conversions must share an image and different
  // ones must not.
  EXPECT_GE(apple->ImageIndex(), 0);
  EXPECT_EQ(hello->ImageIndex(), apple->ImageIndex());
  EXPECT_NE(zebra->ImageIndex(), apple->ImageIndex());
  EXPECT_NE(banana->ImageIndex(), zebra->ImageIndex());
  EXPECT_NE(banana->ImageIndex(), apple->ImageIndex());
  // The image has to follow a later change of the conversion too: once 'banana' is made a
  // constant, it shows the same image as 'Zebra'.
  SelectOnly(form.get(), banana);
  form->MakeConstAction()->trigger();
  EXPECT_EQ(banana->ImageIndex(), zebra->ImageIndex());
  EXPECT_EQ(form->FilterEdit()->placeholderText(), QStringLiteral("<enter filter string>"));
  EXPECT_EQ(form->FilterPanel()->width(), 301);
  EXPECT_TRUE(form->ConvertBtn()->isDefault());
  EXPECT_EQ(form->ConvertBtn()->text(), QStringLiteral("Convert"));
}

TEST_F(StringWizardForm, TheScopeLabelFollowsTheDefaultStringScope) {
  struct TCase {
    TIdentifierScope Scope;
    const char* Text;
  };
  // The file name is set before the scopes are tried, because the label for risFile contains it.
  ResStrOptions().SetDefaultStringFile(QStringLiteral("Strings.pas"));
  for (const TCase& c : {TCase{risModuleInterface, "Place Strings in Module interface"},
                         TCase{risFile, "Place Strings in File: Strings.pas"},
                         TCase{risModuleImplementation, "Place Strings in Module implementation"}}) {
    // The label is checked on a form created after the scope was set, so each case makes a new
    // form.
    ResStrOptions().SetDefaultStringScope(c.Scope);
    auto form = NewForm();
    EXPECT_EQ(form->ScopeLbl()->text(), QLatin1String(c.Text));
  }
}

TEST_F(StringWizardForm, ActionsToolbarAndMenuHoldTheirCaptionsShortcutsAndOrder) {
  auto form = NewForm();
  struct TCase {
    TCustomAction* Action;
    const char* Caption;
    QKeySequence Key;
  };
  // Several shortcuts are plain letters without a modifier. They work while the list has the
  // focus, and this is why renaming in place has to switch them off.
  const TCase cases[] = {
      {form->MakeResStrAction(), "Make \"resourcestring\"", QKeySequence(Qt::Key_R)},
      {form->MakeConstAction(), "Make \"const\"", QKeySequence(Qt::Key_C)},
      {form->UnlocalizeAction(), "Mark Line Unlocalized", QKeySequence(Qt::Key_U)},
      {form->CustomMarkAction(), "Custom Mark Line", QKeySequence(Qt::Key_M)},
      {form->RenameAction(), "Rename identifier", QKeySequence(Qt::Key_F2)},
      {form->ExcludeAction(), "Exclude (do not convert)", QKeySequence(Qt::Key_Delete)},
      {form->SelectAllAction(), "Select All", QKeySequence(Qt::CTRL | Qt::Key_A)},
      {form->ScrollUpAction(), "Scroll Editor Up", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Up)},
      {form->ScrollDownAction(), "Scroll Editor Down", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Down)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Caption);
    EXPECT_EQ(c.Action->Caption(), QLatin1String(c.Caption));
    EXPECT_EQ(c.Action->Hint(), QLatin1String(c.Caption));
    // The action holds a TShortCut and the table a QKeySequence, so both are turned into text; the
    // portable form does not vary with the platform or the language.
    EXPECT_EQ(ShortCutToText(c.Action->ShortCut()), c.Key.toString(QKeySequence::PortableText));
  }
  // Actions that merely carry an embedded widget are left out, and a separator is shown as "-", so
  // the lists compare the commands and their grouping. Object names are used because captions may
  // carry extra characters in a menu.
  const auto names = [](const QList<QAction*>& Actions) {
    QStringList result;
    for (QAction* a : Actions)
      if (!qobject_cast<QWidgetAction*>(a)) result << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return result;
  };
  // Select All is missing here on purpose: it is offered in the popup menu and by its shortcut.
  EXPECT_EQ(names(form->ToolBar()->actions()),
            (QStringList{"MakeResStrAction", "MakeConstAction", "UnlocalizeAction", "CustomMarkAction", "-",
                         "RenameAction", "ExcludeAction", "-", "ScrollUpAction", "ScrollDownAction", "-"}));
  EXPECT_EQ(names(form->PopupMenu()->actions()),
            (QStringList{"MakeResStrAction", "MakeConstAction", "UnlocalizeAction", "CustomMarkAction", "-",
                         "RenameAction", "ExcludeAction", "-", "SelectAllAction", "-", "ScrollUpAction",
                         "ScrollDownAction"}));
  // The scroll actions need an editor.
  EXPECT_TRUE(form->ScrollUpAction()->isVisible());
  // Without an editor the two scroll actions are hidden and not just disabled.
  auto without = NewForm(false);
  EXPECT_FALSE(without->ScrollUpAction()->isVisible());
  EXPECT_FALSE(without->ScrollDownAction()->isVisible());
}

TEST_F(StringWizardForm, ActionStatesFollowFocusSelectionAndEditing) {
  auto form = NewForm();
  // Clearing the selection leaves the focused row as it was, so the focus is removed separately;
  // renaming depends on it.
  form->ListView()->ClearSelection();
  form->ListView()->SetItemFocused(nullptr);
  // The states are computed anew by this call, without waiting for the form to become idle.
  form->UpdateActions();
  EXPECT_FALSE(form->RenameAction()->isEnabled());
  EXPECT_FALSE(form->ExcludeAction()->isEnabled());
  EXPECT_FALSE(form->MakeConstAction()->isEnabled());
  SelectOnly(form.get(), RowOf(form.get(), QStringLiteral("'Hello'")));
  EXPECT_TRUE(form->RenameAction()->isEnabled());
  EXPECT_TRUE(form->ExcludeAction()->isEnabled());
  EXPECT_TRUE(form->MakeConstAction()->isEnabled());
  EXPECT_TRUE(form->CustomMarkAction()->isEnabled());
}

TEST_F(StringWizardForm, ChangingTheConversionSwapsTheIdentifierPrefix) {
  auto form = NewForm();
  TListItem* hello = RowOf(form.get(), QStringLiteral("'Hello'"));
  ASSERT_NE(hello, nullptr);
  SelectOnly(form.get(), hello);
  struct TStep {
    TCustomAction* Action;
    TSectionType Conversion;
    const char* Ident;
  };
  // The old prefix is taken off and the new one put on: "SHello" made unlocalized becomes
  // "cHello", and made a resource string it becomes "SHello" again. Between the constant and the
  // custom mark the prefix stays "c". The last step repeats the conversion in force and must not
  // yield "SSHello".
  const TStep steps[] = {
      {form->UnlocalizeAction(), stUnlocalized, "cHello"},     {form->MakeResStrAction(), stResourceString, "SHello"},
      {form->MakeConstAction(), stConst, "cHello"},            {form->CustomMarkAction(), stCustomMark, "cHello"},
      {form->MakeResStrAction(), stResourceString, "SHello"},  {form->MakeResStrAction(), stResourceString, "SHello"},
  };
  for (const TStep& s : steps) {
    s.Action->trigger();
    EXPECT_EQ(form->RowConversion(hello), s.Conversion);
    EXPECT_EQ(hello->Caption(), QLatin1String(s.Ident));
  }
  // An identifier without the old prefix keeps its text behind the new one; the prefix is
  // compared exactly.
  hello->SetCaption(QStringLiteral("sHello"));
  // The row is a resource string, so "S" is the prefix to remove. "sHello" does not begin with it,
  // so nothing is taken off and "c" goes in front.
  form->MakeConstAction()->trigger();
  EXPECT_EQ(hello->Caption(), QStringLiteral("csHello"));
  // Only selected rows change.
  TListItem* apple = RowOf(form.get(), QStringLiteral("'apple'"));
  EXPECT_EQ(apple->Caption(), QStringLiteral("SApple"));
  EXPECT_EQ(form->RowConversion(apple), stResourceString);
}

// Four double clicks go through all conversions and come back to the first. The identifier changes
// twice on the way, when leaving the resource string and when returning to it, since the other
// three share the prefix "c".
TEST_F(StringWizardForm, ADoubleClickCyclesTheConversion) {
  auto form = NewForm();
  TListItem* hello = RowOf(form.get(), QStringLiteral("'Hello'"));
  ASSERT_NE(hello, nullptr);
  SelectOnly(form.get(), hello);
  const std::pair<TSectionType, const char*> cycle[] = {
      {stConst, "cHello"}, {stUnlocalized, "cHello"}, {stCustomMark, "cHello"}, {stResourceString, "SHello"}};
  for (const auto& [conversion, ident] : cycle) {
    // The handler is called directly and not through a mouse event, so the row has to be selected
    // beforehand.
    form->ListView()->DblClick();
    EXPECT_EQ(form->RowConversion(hello), conversion);
    EXPECT_EQ(hello->Caption(), QLatin1String(ident));
  }
}

// The filter matches from the start of the word and ignores case. "a" keeps just SApple although
// "banana" and "Zebra" also contain the letter, and "B" finds 'banana'.
TEST_F(StringWizardForm, AFilterHidesRowsAndConvertDropsTheHiddenEntries) {
  // The result starts at 9, a value the dialog does not return in these tests, so that the 0
  // checked at the end must have been written by it.
  uint8_t result = 9;
  const bool ok = Run(result, [&](TKvIdentEditForm* Form) {
    Form->FilterEdit()->setText(QStringLiteral("hel"));
    EXPECT_EQ(Captions(Form), QStringList{"SHello"});
    // Each new text filters all rows again and not just those still visible; otherwise 'apple'
    // could not come back after "hel".
    Form->FilterEdit()->setText(QStringLiteral("a"));
    EXPECT_EQ(Captions(Form), (QStringList{"SApple"}));
    Form->FilterEdit()->setText(QStringLiteral("B"));
    EXPECT_EQ(Captions(Form), (QStringList{"cBanana"}));
    SelectOnly(Form, RowOf(Form, QStringLiteral("'banana'")));
    Form->MakeConstAction()->trigger();
    // Convert writes back the visible rows alone. The filter still stands at "B", so three of the
    // four entries leave the token list and 'banana' remains with its new conversion.
    Form->ConvertBtn()->click();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(Tokens.Count(), 1);
  EXPECT_EQ(Tokens.Items(0)->StringValue(), QStringLiteral("'banana'"));
  EXPECT_EQ(Tokens.Items(0)->Conversion(), stConst);
  EXPECT_EQ(Tokens.Items(0)->Identifier(), QStringLiteral("cBanana"));
}

TEST_F(StringWizardForm, ExcludeRemovesTheSelectedRowsAndConvertTheirEntries) {
  uint8_t result = 9;
  const bool ok = Run(result, [&](TKvIdentEditForm* Form) {
    // Both rows are selected one by one instead of with SelectOnly, which would clear the first
    // selection.
    Form->ListView()->ClearSelection();
    RowOf(Form, QStringLiteral("'Zebra'"))->SetSelected(true);
    RowOf(Form, QStringLiteral("'apple'"))->SetSelected(true);
    Form->ExcludeAction()->trigger();
    EXPECT_EQ(Captions(Form), (QStringList{"cBanana", "SHello"}));
    TListItem* hello = RowOf(Form, QStringLiteral("'Hello'"));
    // The new name is put into the row here and reaches the entry when Convert is clicked.
    hello->SetCaption(QStringLiteral("SGreeting"));
    Form->ConvertBtn()->click();
  });
  EXPECT_TRUE(ok);
  ASSERT_EQ(Tokens.Count(), 2);
  // The remaining entries keep the order in which they were added. 'Hello' is entry 0 although
  // 'banana', on an earlier line, is shown above it.
  EXPECT_EQ(Tokens.Items(0)->Identifier(), QStringLiteral("SGreeting"));
  EXPECT_EQ(Tokens.Items(1)->StringValue(), QStringLiteral("'banana'"));
}

// Pascal identifiers do not distinguish case, so "SFruit" and "sfruit" would declare the same name
// twice.
TEST_F(StringWizardForm, IdentifiersDifferingOnlyInCaseBlockConvert) {
  TCapturedErrors errors;
  uint8_t result = 9;
  const bool ok = Run(result, [&](TKvIdentEditForm* Form) {
    RowOf(Form, QStringLiteral("'apple'"))->SetCaption(QStringLiteral("SFruit"));
    TListItem* second = RowOf(Form, QStringLiteral("'Hello'"));
    second->SetCaption(QStringLiteral("sfruit"));
    // A third row is selected before converting, so the move of focus and selection to the
    // duplicate is a visible change.
    SelectOnly(Form, RowOf(Form, QStringLiteral("'Zebra'")));
    Form->ConvertBtn()->click();
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(errors.Take(), QStringList{QStringLiteral("Duplicate Identifier \"sfruit\"")});
    EXPECT_EQ(Form->ListView()->ItemFocused(), second);
    EXPECT_EQ(Form->ListView()->SelCount(), 1);
    EXPECT_TRUE(second->Selected());
    // The refused Convert leaves the dialog open and Execute still running, so it has to be
    // cancelled for the test to go on.
    Form->CancelBtn()->click();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(Tokens.Count(), 4);
  // Cancel writes nothing back: the row was renamed to "sfruit", yet the entry still has its
  // original name.
  EXPECT_EQ(Tokens.Items(0)->Identifier(), QStringLiteral("SHello"));
}

TEST_F(StringWizardForm, RenamingInPlaceTakesTheKeysAndRefusesAnInvalidName) {
  TCapturedErrors errors;
  auto form = NewForm();
  ASSERT_TRUE(Show(form.get()));
  TListItem* hello = RowOf(form.get(), QStringLiteral("'Hello'"));
  SelectOnly(form.get(), hello);
  // The shortcut is remembered now because it is set to 0 while a name is being edited and has to
  // be the same again afterwards.
  const TShortCut resStrKey = form->MakeResStrAction()->ShortCut();
  struct TCase {
    const char* Typed;
    const char* Caption;
    QStringList Errors;
  };
  // The refused name comes first: "1st" starts with a digit, the old caption stays and the next
  // round can start a new edit on the same row.
  const TCase cases[] = {
      {"1st", "SHello", {QStringLiteral("\"1st\" is not a valid identifier")}},
      {"SGreeting", "SGreeting", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    form->RenameAction()->trigger();
    ASSERT_TRUE(form->ListView()->IsEditing());
    EXPECT_TRUE(form->Editing());
    // While the editor is open the plain-letter shortcuts must be off, or typing "r" or "c" in a
    // name would convert the row. For the same reason Enter and Escape are taken from the Convert
    // and Cancel buttons, so that they end the edit and not the dialog.
    EXPECT_EQ(form->MakeResStrAction()->ShortCut(), 0);
    EXPECT_FALSE(form->ConvertBtn()->isDefault());
    EXPECT_FALSE(form->CancelBtn()->Cancel());
    EXPECT_FALSE(form->ExcludeAction()->isEnabled());
    QLineEdit* editor = form->ListView()->EditorWidget();
    ASSERT_NE(editor, nullptr);
    // Selecting the whole text makes the typed characters replace the old name instead of being
    // added to it.
    editor->selectAll();
    QTest::keyClicks(editor, QString::fromLatin1(c.Typed));
    if (QByteArrayView(c.Typed) == "SGreeting") SaveScreenshot(form.get(), QStringLiteral("TKvIdentEditForm-renaming"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Events are handled before the checks, so that work posted when the edit ended is done and
    // the shortcuts and buttons have been restored.
    QApplication::processEvents();
    EXPECT_FALSE(form->ListView()->IsEditing());
    EXPECT_FALSE(form->Editing());
    EXPECT_EQ(hello->Caption(), QLatin1String(c.Caption));
    // Taking the errors also empties the recorder, so the second, valid name is checked against an
    // empty list and not against the message of the first.
    EXPECT_EQ(errors.Take(), c.Errors);
    EXPECT_EQ(form->MakeResStrAction()->ShortCut(), resStrKey);
    EXPECT_TRUE(form->ConvertBtn()->isDefault());
    EXPECT_TRUE(form->CancelBtn()->Cancel());
    EXPECT_TRUE(form->isVisible());
  }
  form->hide();
}

TEST_F(StringWizardForm, TheEditorFollowsOneSelectedRowAtOnceAndSeveralAfterTheTimer) {
  auto form = NewForm();
  // Filling and sorting the list may already have moved the editor, so the events up to here are
  // dropped.
  Editor.ClearEvents();
  SelectOnly(form.get(), RowOf(form.get(), QStringLiteral("'Hello'")));
  ASSERT_FALSE(Editor.Events().isEmpty());
  // The editor gets the line as stored, counted from zero, and not the 13 that the row displays.
  // With a scroll offset of 2 the top line becomes 12 - 2 = 10.
  EXPECT_EQ(Editor.Events().first(), QStringLiteral("SelectLines 12 12"));
  EXPECT_TRUE(Editor.Events().contains(QStringLiteral("TopLine 10")));
  EXPECT_EQ(Editor.TopLine(), 10);

  // A second selected row waits for the timer, which follows the focused row.
  Editor.ClearEvents();
  TListItem* apple = RowOf(form.get(), QStringLiteral("'apple'"));
  // The row is added to the selection without clearing it, so two rows are selected. Extending a
  // selection row by row would otherwise make the editor jump at each step.
  apple->SetSelected(true);
  form->ListView()->SetItemFocused(apple);
  EXPECT_EQ(form->ListView()->SelCount(), 2);
  EXPECT_TRUE(Editor.Events().isEmpty());
  EXPECT_EQ(form->TrackTimer()->Interval(), 750);
  EXPECT_TRUE(form->TrackTimer()->Enabled());
  form->TrackTimer()->OnTimer(form->TrackTimer());
  EXPECT_EQ(Editor.Events().value(0), QStringLiteral("SelectLines 4 4"));
  EXPECT_EQ(Editor.TopLine(), 2);

  // Under the list lock nothing follows; the last release follows the focused row.
  Editor.ClearEvents();
  // The lock counts its calls, so nested uses are allowed: after two calls of BeginListLock the
  // first EndListLock still holds the editor back, and the second brings it to the row focused in
  // the meantime.
  form->BeginListLock();
  form->BeginListLock();
  SelectOnly(form.get(), RowOf(form.get(), QStringLiteral("'Zebra'")));
  form->EndListLock();
  EXPECT_TRUE(Editor.Events().isEmpty());
  form->EndListLock();
  EXPECT_EQ(Editor.Events().value(0), QStringLiteral("SelectLines 20 20"));

  // The scroll actions scroll the editor a line.
  Editor.ClearEvents();
  form->ScrollDownAction()->trigger();
  form->ScrollUpAction()->trigger();
  EXPECT_EQ(Editor.Events(), (QStringList{"ScrollLine 1", "ScrollLine -1"}));
}

TEST_F(StringWizardForm, SortingByEachColumnBothWays) {
  // This entry makes two orders distinguishable. Its line shows as 101, which as text would sort
  // before 13, and its lower-case "s" would put it behind "SHello" if case counted.
  Add(QStringLiteral("'cherry'"), 100, QStringLiteral("sCherry"));
  auto form = NewForm();
  ASSERT_TRUE(Show(form.get()));  // the header shows the arrows once the list has a window
  struct TCase {
    int Column;  // clicked
    int SortColumn;
    bool Descending;
    QStringList Order;
  };
  // Identifiers without regard to case, the literals' text, the lines as numbers (101 after 21).
  const TCase cases[] = {
      {0, 0, false, {"cBanana", "cZebra", "SApple", "sCherry", "SHello"}},
      {0, 0, true, {"SHello", "sCherry", "SApple", "cZebra", "cBanana"}},
      {1, 1, false, {"SApple", "cBanana", "sCherry", "SHello", "cZebra"}},
      {2, 2, false, {"SApple", "cBanana", "SHello", "cZebra", "sCherry"}},
      {2, 2, true, {"sCherry", "cZebra", "SHello", "cBanana", "SApple"}},
  };
  // The cases build on each other on one form. Clicking the current sort column turns the
  // direction, while clicking another column starts ascending, even after a descending one, so the
  // rows of the table cannot be reordered.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Column);
    form->ColumnClick(c.Column);
    EXPECT_EQ(form->SortColumn(), c.SortColumn);
    EXPECT_EQ(form->Descending(), c.Descending);
    EXPECT_EQ(Captions(form.get()), c.Order);
    // A column's arrow is 0 for none, 1 for ascending and 2 for descending, and just the sort
    // column may have one.
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(form->ListView()->ColumnArrow(i), i == c.SortColumn ? (c.Descending ? 2 : 1) : 0);
  }
}

TEST_F(StringWizardForm, TheCustomStateRoundTripsAndKeepsWhatIsMissingOrNotANumber) {
  auto form = NewForm();
  // One width is changed and two are left, so the state shows that all three columns are written
  // and not just the changed one.
  form->ListView()->Columns()[0]->SetWidth(150);
  form->ColumnClick(0);
  const QString state = form->CustomFormState();
  // The state consists of name and value pairs separated by line breaks, with none at the end. The
  // sort column is stored by its index; the direction is not part of the text.
  EXPECT_EQ(state, QStringLiteral("Column_0=150\r\nColumn_1=250\r\nColumn_2=90\r\nSortColumn=0"));
  auto next = NewForm();
  next->SetCustomFormState(state);
  EXPECT_EQ(next->ListView()->Columns()[0]->Width(), 150);
  EXPECT_EQ(next->SortColumn(), 0);
  // Restoring the sort column also sorts the rows again: "cBanana" is first by identifier, where
  // sorting by line would put "SApple" there.
  EXPECT_EQ(Captions(next.get()).first(), QStringLiteral("cBanana"));

  auto partial = NewForm();
  // Each value is judged by itself. The missing Column_0 and the unreadable Column_1 keep 220 and
  // 250, while Column_2 in the same text is still applied.
  partial->SetCustomFormState(QStringLiteral("Column_1=abc\r\nColumn_2=120\r\nSortColumn=x"));
  EXPECT_EQ(partial->ListView()->Columns()[0]->Width(), 220);
  EXPECT_EQ(partial->ListView()->Columns()[1]->Width(), 250);
  EXPECT_EQ(partial->ListView()->Columns()[2]->Width(), 120);
  EXPECT_EQ(partial->SortColumn(), 2);
  // The list has the columns 0 to 2, so 7 is a number but no column, and the sort column stays as
  // it was.
  partial->SetCustomFormState(QStringLiteral("SortColumn=7"));
  EXPECT_EQ(partial->SortColumn(), 2);
}

// The button's state is checked on a newly created form each time, once before and once after the
// page is registered.
TEST_F(StringWizardForm, OptionsWaitsForTheScanFilterPage) {
  EXPECT_FALSE(NewForm()->OptionsBtn()->isEnabled());
  EnvOptionsRegistry().RegisterFrame(&StubScanFilterPage);
  EXPECT_TRUE(NewForm()->OptionsBtn()->isEnabled());
}

TEST_F(StringWizardForm, OptionsWithAnUnchangedFilterRecomputesTheIdentifiersOnOK) {
  EnvOptionsRegistry().RegisterFrame(&StubScanFilterPage);
  // Applying the page changes the prefix but leaves the scan filter alone, which selects the
  // question about reflecting the settings and not the one about rescanning.
  TStubScanFilterPage::OnApply = [] { ResStrOptions().SetIdentPrefix(QStringLiteral("rs")); };
  // The answer is queued in advance, because the question appears while the click on the options
  // button is still being handled.
  Answerer().Answer(QStringLiteral("Reflect changed settings?"), mrOk);
  auto form = NewForm();
  ASSERT_TRUE(Show(form.get()));
  // A name changed by hand makes the effect visible: recomputing replaces it as well, and
  // "SRenamed" is lost.
  RowOf(form.get(), QStringLiteral("'Hello'"))->SetCaption(QStringLiteral("SRenamed"));
  const bool shown = RunModal([&] { form->OptionsBtn()->click(); }, [](QWidget* Dialog) {
    auto* options = qobject_cast<TOptionsShellForm*>(Dialog);
    ASSERT_NE(options, nullptr);
    options->OkBtn()->click();
  });
  EXPECT_TRUE(shown);
  // No answer left over means that the question was really asked, and no failure means that no
  // other question came up.
  EXPECT_EQ(Answerer().PendingAnswers(), 0);
  EXPECT_TRUE(Answerer().Failures().isEmpty()) << Answerer().Failures().join(u'\n').toStdString();
  // The expected names come from the same function under the new prefix. The second argument is
  // false for 'Hello', a resource string, and true for 'Zebra', a constant, so each row is
  // recomputed according to its conversion.
  EXPECT_EQ(RowOf(form.get(), QStringLiteral("'Hello'"))->Caption(), CreateResStr(u"'Hello'", false));
  EXPECT_TRUE(CreateResStr(u"'Hello'", false).startsWith(QStringLiteral("rs")));
  EXPECT_EQ(RowOf(form.get(), QStringLiteral("'Zebra'"))->Caption(), CreateResStr(u"'Zebra'", true));
  EXPECT_TRUE(form->isVisible());
  form->hide();
}

TEST_F(StringWizardForm, OptionsWithAChangedFilterClosesWithTheRescanAnswer) {
  EnvOptionsRegistry().RegisterFrame(&StubScanFilterPage);
  // A minimum length is part of the scan filter, so the set of strings found could change.
  // Recomputing the identifiers is not enough then, and the dialog asks for a rescan.
  TStubScanFilterPage::OnApply = [] { ResStrOptions().ScanFilter().SetMinStringLength(5); };
  Answerer().Answer(QStringLiteral("Changed string scan filter requires rescanning.\r\nRescanning reverts changes made in "
                                   "this dialog\r\nRescan now?"),
                    mrOk);
  uint8_t result = 9;
  const bool ok = Run(result, [&](TKvIdentEditForm* Form) {
    // The options dialog runs inside the string dialog, so there are two nested modal loops here.
    // Neither Convert nor Cancel is clicked: the answer to the question is what closes the string
    // dialog.
    RunModal([&] { Form->OptionsBtn()->click(); }, [](QWidget* Dialog) {
      auto* options = qobject_cast<TOptionsShellForm*>(Dialog);
      ASSERT_NE(options, nullptr);
      options->OkBtn()->click();
    });
    QApplication::processEvents();
  });
  EXPECT_TRUE(ok);
  // The returned value 1 tells the caller to scan again, where a plain Convert gives 0. Both make
  // Execute return true, so a caller has to look at the result as well.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Answerer().PendingAnswers(), 0);
  EXPECT_TRUE(Answerer().Failures().isEmpty()) << Answerer().Failures().join(u'\n').toStdString();
  // The scan filter belongs to the options, which outlive the dialog. A handler left there would
  // be called on a destroyed form at the next change of the filter.
  EXPECT_FALSE(ResStrOptions().ScanFilter().OnScanFilterChange) << "the dialog let go of the filter's event";
  EXPECT_EQ(Tokens.Count(), 4) << "a rescan writes nothing back";
}

TEST_F(StringWizardForm, TheEditorOfType127RunsTheDialogOnTheWrapper) {
  EXPECT_EQ(TStringIdentTypesWrapperEditor::EditorType(), 127);
  TOtherEditable other;
  // The constructor checks the type of the object it is given and throws at once, so a wrong
  // object does not get as far as Execute.
  EXPECT_THROW(TStringIdentTypesWrapperEditor editor(&other), EInvalidCast);
  // The wrapper carries what the dialog needs, the tokens and the editor, and takes back the
  // result. An editor found by its type can thus run the dialog through Execute without further
  // arguments.
  TStringIdentTypesWrapper wrapper(&Tokens, &Editor);
  TStringIdentTypesWrapperEditor editor(&wrapper);
  bool ok = false;
  const bool shown = RunModal([&] { ok = editor.Execute(); },
                              [&](QWidget* Dialog) {
                                auto* form = qobject_cast<TKvIdentEditForm*>(Dialog);
                                ASSERT_NE(form, nullptr);
                                // Two rows get different conversions one after the other, which
                                // shows that the second action does not touch the row changed
                                // before it.
                                SelectOnly(form, RowOf(form, QStringLiteral("'Hello'")));
                                form->UnlocalizeAction()->trigger();
                                SelectOnly(form, RowOf(form, QStringLiteral("'banana'")));
                                form->CustomMarkAction()->trigger();
                                SaveScreenshot(form, QStringLiteral("TKvIdentEditForm-rows"));
                                form->ConvertBtn()->click();
                              });
  EXPECT_TRUE(shown);
  EXPECT_TRUE(ok);
  // Execute has no parameter for the result, so the 0 for a plain Convert arrives in the wrapper.
  EXPECT_EQ(wrapper.Result, 0);
  // The changes reach the same token list that was given to the wrapper, at the positions where
  // the entries were added: 3 for 'banana' and 0 for 'Hello'.
  EXPECT_EQ(Tokens.Items(3)->Conversion(), stCustomMark);
  EXPECT_EQ(Tokens.Items(0)->Conversion(), stUnlocalized);
  EXPECT_EQ(Tokens.Items(0)->Identifier(), QStringLiteral("cHello"));
}

}  // namespace
}  // namespace kyx::test
