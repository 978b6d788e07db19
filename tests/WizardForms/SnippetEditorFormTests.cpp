// The template editor: the node list, the control states of the styles and of the attribute
// presets, the check that keeps a template that cannot be stored, the actions and their states,
// drag and drop onto folders and its refusals, inserting macros (the custom macro question with
// its error loop), and what OK writes and Cancel leaves.
#include "WizardForms/SnippetEdtFrm.h"
#include "TemplateDialogsTestSupport.h"
#include "WizardFormsTestSupport.h"

#include "Controls/ASListView.h"
#include "Controls/KindBtns.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Vcl/ActnList.h"
#include "Wizards/SurroundHandler.h"
#include "World/Kyx.Exceptions.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <memory>

namespace kyx::test {
namespace {

// The tree covers the cases the tests need: two folders, a template at the top level, templates
// with and without a language, and one in single line style. "\\N" reaches the file as \N, the
// stored form of a line break. Row order, indents and the golden file of the drag test depend on
// this text.
const QString Templates = QStringLiteral(
    "<node name=\"blocks\">"
    "<snippet name=\"begin end\" language=\"pascal\" indent=\"1\" prefix=\"begin\" postfix=\"end;\"/>"
    "<snippet name=\"paren\" indent=\"0\" prefix=\"(\" postfix=\")\" style=\"stsSingleLine\" wordselect=\"True\"/>"
    "</node>"
    "<node name=\"try\">"
    "<snippet name=\"try finally\" language=\"pascal\" prefix=\"try\" postfix=\"finally\\N\\Nend;\"/>"
    "</node>"
    "<snippet name=\"top\" prefix=\"x\" postfix=\"y\"/>");

// Works on template files in the folders set up by the base fixture. Tests either open a plain
// window with Open and inspect it step by step, or go through Run when the outcome of OK or Cancel
// matters.
class SnippetEditorForm : public TemplateFoldersTest {
protected:
  void SetUp() override {
    TemplateFoldersTest::SetUp();
    TBaseForm::SetImageProvider(&FImages);
    // The base SetUp must have prepared the folders first. FBefore is read back from the file just
    // written, so tests can compare bytes to show that a cancelled or unfinished edit left it
    // alone.
    WriteTemplates(sskDefault, Templates);
    FBefore = ReadBytes(TemplateFile(sskDefault));
    // The count of recent templates lives in options shared beyond this fixture, so it is saved
    // here and put back in TearDown.
    FRecent = JarnexOptions()->SurroundMRUSize();
  }
  void TearDown() override {
    // The form goes first, while its image provider and the template folders still exist.
    FForm.reset();
    JarnexOptions()->SetSurroundMRUSize(FRecent);
    TBaseForm::SetImageProvider(nullptr);
    TemplateFoldersTest::TearDown();
  }
  // A shown editor of Kind, not modal.
  TKvSnippetEditorForm* Open(TSurroundStoreKind Kind = sskDefault) {
    // FForm owns the window and a second Open destroys the first one, so pointers from an earlier
    // call must not be used afterwards. The store kind is set before the window is shown.
    FForm.reset(TBaseForm::Create<TKvSnippetEditorForm>());
    FForm->SetStoreKind(Kind);
    FForm->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    return FForm.get();
  }
  // Runs Execute on Kind; Drive works the dialog.
  bool Run(TSurroundStoreKind Kind, const std::function<void(TKvSnippetEditorForm*)>& Drive,
           const QString& Screenshot = {}) {
    // Execute blocks until the dialog closes, so Drive has to end with a click that closes it. The
    // result tells OK from Cancel, while shown tells whether a dialog appeared at all.
    bool result = false;
    const bool shown = RunModal([&] { result = TKvSnippetEditorForm::Execute(Kind); },
                                [&](QWidget* Dialog) {
                                  auto* form = qobject_cast<TKvSnippetEditorForm*>(Dialog);
                                  ASSERT_NE(form, nullptr);
                                  Drive(form);
                                },
                                Screenshot);
    EXPECT_TRUE(shown);
    return result;
  }
  // Renders the list as text, two blanks per indent level and the language in brackets if there is
  // one. A template in a folder at the top level has indent 2 and reads "    paren [Default
  // language]"; folders have an empty language column and get no brackets.
  static QStringList Rows(TKvSnippetEditorForm* Form) {
    QStringList rows;
    TListItems& items = Form->List()->Items();
    for (int i = 0; i < items.Count(); ++i)
      rows << QString(items[i]->Indent() * 2, u' ') + items[i]->Caption() +
                  (items[i]->SubItems().Count() > 0 && !items[i]->SubItems().Strings(0).isEmpty()
                       ? QStringLiteral(" [%1]").arg(items[i]->SubItems().Strings(0))
                       : QString());
    return rows;
  }
  // Searches the dialog's own store depth first by full path, such as "blocks.paren"; an empty
  // path means the root. Returns nullptr if no node matches, which the tests use to check that a
  // node was deleted. The lambda is held in a std::function because it calls itself.
  static TEmbraceSnippetNode* Node(TKvSnippetEditorForm* Form, const QString& Path) {
    if (Path.isEmpty()) return Form->Store()->Root();
    std::function<TEmbraceSnippetNode*(TEmbraceSnippetNode*)> find = [&](TEmbraceSnippetNode* N) -> TEmbraceSnippetNode* {
      if (N->NamePath() == Path) return N;
      for (int i = 0; i < N->Count(); ++i)
        if (TEmbraceSnippetNode* found = find(N->Children(i))) return found;
      return nullptr;
    };
    return find(Form->Store()->Root());
  }
  // Changes the row as a user would, so the form first tries to store the template being left. If
  // that template cannot be stored the selection goes back, and callers cannot take the new row
  // for granted.
  static void Select(TKvSnippetEditorForm* Form, const QString& Path) {
    Form->List()->SetItemIndex(Form->NodeRow(Node(Form, Path)));
  }
  // Lists the captions in a fixed order, so one comparison checks the enabled and the disabled
  // actions alike.
  static QStringList EnabledActions(TKvSnippetEditorForm* Form) {
    QStringList enabled;
    for (TCustomAction* action : {Form->AddAction(), Form->AddFolderAction(), Form->RenameAction(),
                                  Form->DeleteAction(), Form->MoveUpAction(), Form->MoveDownAction()})
      if (action->isEnabled()) enabled << action->Caption();
    return enabled;
  }
  // Gives the memo the focus in its active window.
  static void FocusMemo(TKvSnippetEditorForm* Form, QPlainTextEdit* Memo) {
    // A widget gets the keyboard focus only in an active window, and activation may arrive later,
    // hence the two waits. The second one asks the form itself, because its macro links depend on
    // which memo it considers focused.
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    Memo->setFocus();
    ASSERT_TRUE(WaitFor([&] { return Form->FocusedMemo() == Memo; }));
  }

  // Declared before FForm, so the images are also destroyed after the form.
  TTileImageProvider FImages;
  std::unique_ptr<TKvSnippetEditorForm> FForm;
  QByteArray FBefore;
  int FRecent = 3;
};

TEST_F(SnippetEditorForm, TheListShowsEveryNodeIndentedWithItsLanguage) {
  TKvSnippetEditorForm* form = Open();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Edit Surround templates"));
  // Children follow their folder, with the root at indent 0. The list names languages differently
  // from the combo: "Object Pascal" here is "Pascal" there, and a template without a language is
  // "Default language" here.
  EXPECT_EQ(Rows(form), (QStringList{"snippets root", "  blocks", "    begin end [Object Pascal]",
                                     "    paren [Default language]", "  try", "    try finally [Object Pascal]",
                                     "  top [Default language]"}));
  // No node: the editor is clear and disabled.
  EXPECT_EQ(form->CurrentNode(), nullptr);
  EXPECT_FALSE(form->PrefixMemo()->isEnabled());
  EXPECT_FALSE(form->LanguageCombo()->isEnabled());
  // A template shows its fields, line breaks as stored.
  Select(form, QStringLiteral("try.try finally"));
  EXPECT_EQ(form->CurrentNode(), Node(form, QStringLiteral("try.try finally")));
  EXPECT_EQ(form->PrefixMemo()->toPlainText(), QStringLiteral("try"));
  // The two stored \N become two line breaks, which leaves an empty line between finally and end.
  EXPECT_EQ(form->SuffixMemo()->toPlainText(), QStringLiteral("finally\n\nend;"));
  EXPECT_EQ(form->LanguageCombo()->currentText(), QStringLiteral("Pascal"));
  // This template has no indent attribute, so 1 is what a template gets by default.
  EXPECT_EQ(form->IndentCombo()->currentText(), QStringLiteral("1"));
  EXPECT_TRUE(form->SelectEntityBox()->isVisible());
  EXPECT_FALSE(form->WordSelectBox()->isVisible());
  // Filling the controls changes their texts too. That must not count as an edit, or merely
  // looking at a template would mark it as changed.
  EXPECT_FALSE(form->Modified());
  // A folder clears the controls.
  Select(form, QStringLiteral("try"));
  // Texts of the template shown before must not stay behind, as they could be taken for the
  // folder's.
  EXPECT_TRUE(form->PrefixMemo()->toPlainText().isEmpty());
  EXPECT_EQ(form->LanguageCombo()->currentText(), QStringLiteral("All languages"));
  EXPECT_FALSE(form->StyleCombo()->isEnabled());
  Select(form, QStringLiteral("blocks.begin end"));
  form->PrefixMemo()->setFocus();
  SaveScreenshot(form, QStringLiteral("TKvSnippetEditorForm-surrounds"));
}

TEST_F(SnippetEditorForm, TheStylesDecideTheIndentAndTheBoxes) {
  TKvSnippetEditorForm* form = Open();
  Select(form, QStringLiteral("top"));
  // Ticked before the style changes, so that the check below can see the box lose its tick when it
  // is hidden.
  form->SelectEntityBox()->setChecked(true);
  // The style value doubles as the combo index, so the entries must keep the order of the enum.
  form->StyleCombo()->setCurrentIndex(stsSingleLine);
  EXPECT_TRUE(form->Modified());
  // A single line template cannot be indented: the combo jumps to 0 and is locked, and the default
  // style further down unlocks it.
  EXPECT_FALSE(form->IndentCombo()->isEnabled());
  EXPECT_EQ(form->IndentCombo()->currentText(), QStringLiteral("0"));
  EXPECT_TRUE(form->WordSelectBox()->isVisible());
  EXPECT_EQ(form->WordSelectBox()->text(), QStringLiteral("Auto Select &Token"));
  EXPECT_FALSE(form->SelectEntityBox()->isVisible());
  EXPECT_FALSE(form->SelectEntityBox()->isChecked()) << "a hidden box is unticked";
  EXPECT_FALSE(form->CorrectQuotesBox()->isVisible());
  // Of the three boxes, the single line style shows the token box, the multi line style the quotes
  // box and the default style the entity box.
  form->StyleCombo()->setCurrentIndex(stsMultiLine);
  EXPECT_TRUE(form->CorrectQuotesBox()->isVisible());
  EXPECT_FALSE(form->WordSelectBox()->isVisible());
  form->StyleCombo()->setCurrentIndex(stsDefault);
  EXPECT_TRUE(form->IndentCombo()->isEnabled());
  EXPECT_TRUE(form->SelectEntityBox()->isVisible());
  EXPECT_TRUE(form->CursorLink()->isVisible());
}

TEST_F(SnippetEditorForm, ATemplateThatCannotBeStoredKeepsItsRowSilently) {
  TCapturedErrors errors;
  const bool ok = Run(sskDefault, [&](TKvSnippetEditorForm* Form) {
    Select(Form, QStringLiteral("blocks.paren"));
    // "paren" is a single line template, so a line break in its prefix makes it impossible to
    // store.
    Form->PrefixMemo()->setPlainText(QStringLiteral("(\n("));
    // The form refuses to leave the row: both the edited node and the selected row must still be
    // "paren". Checking only one of them would miss a list and an editor that show different
    // templates.
    Select(Form, QStringLiteral("top"));
    EXPECT_EQ(Form->CurrentNode(), Node(Form, QStringLiteral("blocks.paren")));
    EXPECT_EQ(Form->List()->ItemIndex(), Form->NodeRow(Node(Form, QStringLiteral("blocks.paren"))));
    EXPECT_TRUE(errors.Take().isEmpty()) << "no message";
    // The same check that stayed silent on the row change reports its error on OK, and the dialog
    // remains open with the text to correct.
    Form->OKBtn()->click();
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(errors.Take(), QStringList{QStringLiteral("Multiple snippet lines not allowed in single line template")});
    // Both texts empty.
    Form->PrefixMemo()->clear();
    Form->SuffixMemo()->clear();
    Form->OKBtn()->click();
    EXPECT_EQ(errors.Take(), QStringList{QStringLiteral("No prefix or postfix snippet code defined")});
    // Cancel must get out even while the current template is invalid, and the file keeps its
    // bytes.
    Form->CancelBtn()->click();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadBytes(TemplateFile(sskDefault)), FBefore);
}

TEST_F(SnippetEditorForm, LeavingARowStoresItsEditedTemplate) {
  TKvSnippetEditorForm* form = Open();
  Select(form, QStringLiteral("top"));
  form->PrefixMemo()->setPlainText(QStringLiteral("first\nsecond"));
  form->LanguageCombo()->setCurrentIndex(1);
  // Entry 0 of the indent combo stands for -2, so the index is not the indent. The check below
  // would catch the two being mixed up.
  form->IndentCombo()->setCurrentIndex(0);
  // Going to a folder is enough to store the template being left; no button is involved.
  Select(form, QStringLiteral("blocks"));
  auto* top = dynamic_cast<TEmbraceSnippet*>(Node(form, QStringLiteral("top")));
  ASSERT_NE(top, nullptr);
  // The memo works with "\n", the store keeps "\r\n". Postfix was not edited and must come through
  // unchanged.
  EXPECT_EQ(top->Prefix(), QStringLiteral("first\r\nsecond"));
  EXPECT_EQ(top->Language(), lanPascal);
  EXPECT_EQ(top->Indent(), -2);
  EXPECT_EQ(top->Postfix(), QStringLiteral("y"));
  // Storing clears the edited state and refreshes the row, so its language column already shows
  // the new choice.
  EXPECT_FALSE(form->Modified());
  EXPECT_TRUE(Rows(form).contains(QStringLiteral("  top [Object Pascal]"))) << Rows(form).join(u'|').toStdString();
  // Only the dialog's store changed: the file is as it was until OK.
  EXPECT_EQ(ReadBytes(TemplateFile(sskDefault)), FBefore);
}

TEST_F(SnippetEditorForm, TheVerifyRules) {
  // An empty Error means the template is accepted. IndentEntry is -1 for the styles that lock the
  // indent combo, and the loop then leaves it alone. Both the single line and the multi line style
  // allow one line per text and share one message, so "a\nb" fails in either, while the default
  // style takes it.
  const struct {
    const char* Name;
    TSurroundTemplateStyle Style;
    QString Prefix;
    QString Suffix;
    int IndentEntry;
    QString Error;
  } cases[] = {
      {"default style, many lines", stsDefault, "a\nb", "c\nd", 3, ""},
      {"single line, one line each", stsSingleLine, "a", "b", -1, ""},
      {"single line, a two-line suffix", stsSingleLine, "a", "b\nc", -1,
       "Multiple snippet lines not allowed in single line template"},
      {"multi line, a two-line prefix", stsMultiLine, "a\nb", "", -1,
       "Multiple snippet lines not allowed in single line template"},
      {"only a suffix", stsDefault, "", "end;", 3, ""},
      {"nothing", stsDefault, "", "", 3, "No prefix or postfix snippet code defined"},
  };
  TKvSnippetEditorForm* form = Open();
  Select(form, QStringLiteral("top"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // One form serves the whole table, so each case sets style and both texts again. The style
    // comes first because it decides whether the indent can be chosen.
    form->StyleCombo()->setCurrentIndex(c.Style);
    form->PrefixMemo()->setPlainText(c.Prefix);
    form->SuffixMemo()->setPlainText(c.Suffix);
    if (c.IndentEntry >= 0) form->IndentCombo()->setCurrentIndex(c.IndentEntry);
    QString error;
    // VerifySnippet reports by throwing. Turning the exception into a string lets one comparison
    // cover both outcomes: no exception leaves error empty.
    try {
      form->VerifySnippet();
    } catch (const EKvToolsException& E) {
      error = E.Message();
    }
    EXPECT_EQ(error, c.Error);
  }
}

TEST_F(SnippetEditorForm, AddRenameDeleteAndMoveWithTheirStates) {
  TCapturedErrors errors;
  TKvSnippetEditorForm* form = Open();
  // The root row: add only.
  form->List()->SetItemIndex(0);
  EXPECT_EQ(EnabledActions(form), (QStringList{"&Add", "Add &Folder"}));
  Select(form, QStringLiteral("blocks"));
  EXPECT_EQ(EnabledActions(form), (QStringList{"&Add", "Add &Folder", "&Rename", "&Delete", "&Move Down"}));
  Select(form, QStringLiteral("top"));
  EXPECT_EQ(EnabledActions(form), (QStringList{"&Add", "Add &Folder", "&Rename", "&Delete", "Move &Up"}));
  // Add on a template adds to its folder and starts renaming the new row.
  Select(form, QStringLiteral("blocks.paren"));
  form->AddAction()->trigger();
  // While a name is being edited, Return must reach the editor. OK therefore gives up being the
  // default button, and Rename gives up its shortcut; OK has its role back once the edit ends.
  ASSERT_TRUE(form->List()->IsEditing());
  EXPECT_TRUE(form->InplaceEditing());
  EXPECT_FALSE(form->OKBtn()->Default()) << "no default button while a row is edited";
  EXPECT_EQ(form->RenameAction()->ShortCut(), TShortCut(0));
  // The blanks around the name are there to be trimmed: the node is looked up as "blocks.square"
  // afterwards.
  form->List()->EditorWidget()->setText(QStringLiteral("  square  "));
  QTest::keyClick(form->List()->EditorWidget(), Qt::Key_Return);
  // The edit does not have to be over when keyClick returns, so the test waits before it looks at
  // the node.
  ASSERT_TRUE(WaitFor([form] { return !form->List()->IsEditing(); }));
  EXPECT_FALSE(form->InplaceEditing());
  EXPECT_TRUE(form->OKBtn()->Default());
  auto* square = dynamic_cast<TEmbraceSnippet*>(Node(form, QStringLiteral("blocks.square")));
  ASSERT_NE(square, nullptr) << Rows(form).join(u'|').toStdString();
  EXPECT_EQ(square->Indent(), 1);
  EXPECT_EQ(form->CurrentNode(), square);
  // An empty name is refused and the name stays.
  form->RenameAction()->trigger();
  ASSERT_TRUE(form->List()->IsEditing());
  // Blanks alone trim to an empty name. The form reports that and keeps the old name.
  form->List()->EditorWidget()->setText(QStringLiteral("   "));
  QTest::keyClick(form->List()->EditorWidget(), Qt::Key_Return);
  ASSERT_TRUE(WaitFor([form] { return !form->List()->IsEditing(); }));
  EXPECT_EQ(errors.Take(), QStringList{QStringLiteral("Empty snippet name not allowed")});
  EXPECT_EQ(square->Name(), QStringLiteral("square"));
  // A folder on a folder goes inside it.
  Select(form, QStringLiteral("try"));
  form->AddFolderAction()->trigger();
  // Adding a folder may open the name editor. Escape leaves it without a change, so the folder
  // keeps the name "New node" that the next line looks for.
  if (form->List()->IsEditing()) QTest::keyClick(form->List()->EditorWidget(), Qt::Key_Escape);
  ASSERT_NE(Node(form, QStringLiteral("try.New node")), nullptr);
  // Move up, move down, delete.
  Select(form, QStringLiteral("blocks.square"));
  // Two moves bring "square" to index 0, where Move Up switches off. One move down then puts it
  // between "begin end" and "paren", the order the final list shows.
  form->MoveUpAction()->trigger();
  form->MoveUpAction()->trigger();
  EXPECT_EQ(Node(form, QStringLiteral("blocks"))->Children(0), square);
  EXPECT_FALSE(form->MoveUpAction()->isEnabled());
  form->MoveDownAction()->trigger();
  EXPECT_EQ(Node(form, QStringLiteral("blocks"))->Children(1), square);
  // Deleting a folder takes its contents along: "try finally" and the new folder inside "try" are
  // gone from the list as well.
  Select(form, QStringLiteral("try"));
  form->DeleteAction()->trigger();
  EXPECT_EQ(Node(form, QStringLiteral("try.try finally")), nullptr);
  EXPECT_EQ(Rows(form), (QStringList{"snippets root", "  blocks", "    begin end [Object Pascal]",
                                     "    square [Default language]", "    paren [Default language]",
                                     "  top [Default language]"}));
}

// Calls CanDrop and DropNode directly, without mouse events, then saves and compares the file. The
// moves leave "top" and "begin end" in "blocks", and "paren" and "try finally" in "try".
TEST_F(SnippetEditorForm, DraggingOntoAFolderMakesTheFirstChildAndOKWritesTheTree) {
  const bool ok = Run(sskDefault, [](TKvSnippetEditorForm* Form) {
    TEmbraceSnippetNode* top = Node(Form, QStringLiteral("top"));
    TEmbraceSnippetNode* blocks = Node(Form, QStringLiteral("blocks"));
    TEmbraceSnippetNode* paren = Node(Form, QStringLiteral("blocks.paren"));
    // A folder onto one of its own templates, onto itself, the root anywhere: refused.
    EXPECT_FALSE(Form->CanDrop(blocks, paren));
    EXPECT_FALSE(Form->CanDrop(blocks, blocks));
    EXPECT_FALSE(Form->CanDrop(Form->Store()->Root(), paren));
    // DropNode is called although CanDrop said no. It must refuse by itself and leave both parents
    // as they were.
    Form->DropNode(blocks, paren);
    EXPECT_EQ(blocks->Parent(), Form->Store()->Root());
    EXPECT_EQ(paren->Parent(), blocks);
    // A template onto a folder: its first child.
    ASSERT_TRUE(Form->CanDrop(top, blocks));
    // The moved node becomes the first child, ahead of "begin end", and stays the current one. Its
    // row is looked up again because the move changed the row numbers.
    Form->DropNode(top, blocks);
    EXPECT_EQ(blocks->Children(0), top);
    EXPECT_EQ(Form->CurrentNode(), top);
    EXPECT_EQ(Form->List()->ItemIndex(), Form->NodeRow(top));
    // A template onto a template of another folder: that template's place.
    TEmbraceSnippetNode* tryFinally = Node(Form, QStringLiteral("try.try finally"));
    // "paren" takes index 0 in "try" and pushes "try finally" to 1. The nodes are moved, not
    // recreated, so the pointers taken earlier still serve for the checks.
    Form->DropNode(paren, tryFinally);
    EXPECT_EQ(paren->Parent(), tryFinally->Parent());
    EXPECT_EQ(paren->Index(), 0);
    EXPECT_EQ(tryFinally->Index(), 1);
    Form->OKBtn()->click();
  });
  ASSERT_TRUE(ok);
  // Read without text mode and compared byte for byte, so line ends, attribute order and
  // indentation of the written file count too.
  QFile golden(TestDataDir() + QStringLiteral("/templates/dragged-templates.xml"));
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
  const QByteArray written = ReadBytes(TemplateFile(sskDefault));
  EXPECT_EQ(written, golden.readAll()) << written.toStdString();
}

TEST_F(SnippetEditorForm, TheAttributePresetsEditorEditsTheCodeAndTheLanguageOnly) {
  // Starts with a preset without a language, so that the language change further down shows in the
  // stored result.
  WriteTemplates(sskAttributes, QStringLiteral("<node name=\"tests\"><snippet name=\"Test\" indent=\"0\" "
                                               "prefix=\"[Test]\"/></node>"));
  const bool ok = Run(
      sskAttributes,
      [](TKvSnippetEditorForm* Form) {
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("Edit Attribute presets"));
        Select(Form, QStringLiteral("tests.Test"));
        EXPECT_EQ(Form->PrefixLabel()->text(), QStringLiteral("Attribute code"));
        EXPECT_TRUE(Form->PrefixMemo()->isEnabled());
        EXPECT_TRUE(Form->LanguageCombo()->isEnabled());
        // A preset is a single piece of code: there is no suffix to fill in, and style, indent,
        // cursor mark and the three boxes have no use here.
        EXPECT_FALSE(Form->SuffixMemo()->isVisible());
        EXPECT_FALSE(Form->StyleCombo()->isEnabled());
        EXPECT_FALSE(Form->IndentCombo()->isEnabled());
        EXPECT_FALSE(Form->CursorLink()->isVisible());
        for (QCheckBox* box : {Form->WordSelectBox(), Form->CorrectQuotesBox(), Form->SelectEntityBox()})
          EXPECT_FALSE(box->isVisible()) << box->text().toStdString();
        Form->PrefixMemo()->setPlainText(QStringLiteral("[TestCase]"));
        Form->LanguageCombo()->setCurrentIndex(1);
        SaveScreenshot(Form, QStringLiteral("TKvSnippetEditorForm-attributes"));
        Form->OKBtn()->click();
      });
  ASSERT_TRUE(ok);
  // A new store reads the file again, so these checks see what OK wrote and not what the dialog
  // held in memory.
  TEmbraceSnippetsStore store(sskAttributes);
  TEmbraceSnippet* test = store.FindSnippet(QStringLiteral("tests.Test"), lanPascal);
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(test->Prefix(), QStringLiteral("[TestCase]"));
  EXPECT_EQ(test->Language(), lanPascal);
  // The language is part of the lookup. Finding nothing under the old one shows that the preset
  // was changed in place and not saved a second time beside the old entry.
  EXPECT_EQ(store.FindSnippet(QStringLiteral("tests.Test"), lanUndefined), nullptr);
}

// The combo offers C#, but choosing it is stored as no particular language. The template therefore
// comes back as "All languages" in a new editor, although it was Pascal before.
TEST_F(SnippetEditorForm, TheCSharpEntryStoresATemplateForEveryLanguage) {
  ASSERT_TRUE(Run(sskDefault, [](TKvSnippetEditorForm* Form) {
    Select(Form, QStringLiteral("blocks.begin end"));
    EXPECT_EQ(Form->LanguageCombo()->itemText(2), QStringLiteral("C#"));
    Form->LanguageCombo()->setCurrentIndex(2);
    Form->OKBtn()->click();
  }));
  TKvSnippetEditorForm* form = Open();
  Select(form, QStringLiteral("blocks.begin end"));
  EXPECT_EQ(dynamic_cast<TEmbraceSnippet*>(form->CurrentNode())->Language(), lanUndefined);
  EXPECT_EQ(form->LanguageCombo()->currentText(), QStringLiteral("All languages"));
}

TEST_F(SnippetEditorForm, InsertingMacrosAndTheCustomMacroQuestion) {
  // Records the questions the form asks and answers them, so the error messages of the custom
  // macro do not open real boxes.
  TBusRecorder bus;
  const bool ok = Run(sskDefault, [&](TKvSnippetEditorForm* Form) {
    Select(Form, QStringLiteral("top"));
    // Without a focused memo the links are off and inserting refuses.
    EXPECT_FALSE(Form->MacroLink()->isEnabled());
    // Without a focused memo there is no place for the text, so InsertText throws instead of
    // picking a memo.
    EXPECT_THROW(Form->InsertText(QStringLiteral("<! !>")), EKvToolsException);
    QStringList items;
    for (QAction* action : Form->MacroMenu()->actions()) items << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(items, (QStringList{"token", "clipboard", "classname", "membername", "compilerversion", "-",
                                  "Custom Macro", "-", "Cancel"}));
    FocusMemo(Form, Form->SuffixMemo());
    EXPECT_TRUE(Form->MacroLink()->isEnabled());
    EXPECT_TRUE(Form->MacroButton()->isEnabled());
    QTextCursor cursor = Form->SuffixMemo()->textCursor();
    // The caret goes to the end first, so that the inserted text follows the "y" already in the
    // memo.
    cursor.movePosition(QTextCursor::End);
    Form->SuffixMemo()->setTextCursor(cursor);
    // Emits the link's signal in place of a mouse click, which inserts ">|<". Menu entry 2,
    // classname, then adds "<!classname!>" directly behind it.
    Q_EMIT Form->CursorLink()->linkActivated(QStringLiteral("cursor"));
    Form->MacroMenu()->actions().at(2)->trigger();
    EXPECT_EQ(Form->SuffixMemo()->toPlainText(), QStringLiteral("y>|<<!classname!>"));
    // "Custom Macro": a predefined name, an invalid one, then a good one.
    QStringList answers{QStringLiteral("classname"), QStringLiteral(" a b "), QStringLiteral(" mine ")};
    QStringList asked;
    // InsertCustomMacro blocks in a modal question, so the answers must come from within its event
    // loop. The timer looks for the dialog every 10 ms.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* input = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      // Polls may hit while no dialog or another one is active; the object name makes sure that
      // only the macro question gets an answer.
      if (!input || input->objectName() != QStringLiteral("CustomMacroDialog")) return;
      asked << input->windowTitle() + u'|' + input->labelText() + u'|' + input->textValue();
      // If the form asks more often than there are answers, the extra question is rejected. The
      // loop then ends and the count below fails, where the test would otherwise hang.
      if (answers.isEmpty()) {
        input->reject();
        return;
      }
      input->setTextValue(answers.takeFirst());
      input->accept();
    });
    poll.start();
    Form->InsertCustomMacro();
    poll.stop();
    // Three questions for three answers, each starting again from "ident": a refused name is not
    // offered for correction.
    EXPECT_EQ(asked, QStringList(3, QStringLiteral("Custom macro|&Macro Identifier|ident")));
    // The message quotes "a b" without the outer blanks, so the name is trimmed before it is
    // checked. " mine " passes for the same reason and is inserted as "<!mine!>".
    EXPECT_EQ(bus.Questions,
              (QStringList{QStringLiteral("\"classname\" is a predefined macro\nand cannot be redeclared."),
                           QStringLiteral("\"a b\" is not a valid macro identifier name\nMacro names can only "
                                          "contain letters and numbers.")}));
    EXPECT_EQ(Form->SuffixMemo()->toPlainText(), QStringLiteral("y>|<<!classname!><!mine!>"));
    // Cancel on the error stops asking.
    bus.Questions.clear();
    // With mrCancel as the answer to the error message the form must not ask again: one question,
    // one message, and no second attempt.
    bus.Answers = {mrCancel};
    answers = QStringList{QStringLiteral("token")};
    asked.clear();
    poll.start();
    Form->InsertCustomMacro();
    poll.stop();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(bus.Questions.size(), 1);
    Form->CancelBtn()->click();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadBytes(TemplateFile(sskDefault)), FBefore) << "Cancel leaves the file";
}

TEST_F(SnippetEditorForm, TheRecentCountGoesToTheOptionsOnOKOnly) {
  // Starts from a known count. The values 7 for the cancelled run and 5 for the accepted one
  // differ from it and from each other, so the final count shows which run wrote it.
  JarnexOptions()->SetSurroundMRUSize(2);
  EXPECT_FALSE(Run(sskDefault, [](TKvSnippetEditorForm* Form) {
    EXPECT_EQ(Form->RecentSpin()->value(), 2);
    Form->RecentSpin()->setValue(7);
    Form->CancelBtn()->click();
  }));
  EXPECT_EQ(JarnexOptions()->SurroundMRUSize(), 2);
  EXPECT_TRUE(Run(sskDefault, [](TKvSnippetEditorForm* Form) {
    EXPECT_EQ(Form->RecentSpin()->maximum(), 9);
    EXPECT_EQ(Form->RecentSpin()->minimum(), 0);
    Form->RecentSpin()->setValue(5);
    Form->OKBtn()->click();
  }));
  EXPECT_EQ(JarnexOptions()->SurroundMRUSize(), 5);
}

// The template menu reaches the editor through ExecuteSnippetEditorProc, so this covers the
// registration itself: set after the start-up, usable for a store kind, and empty again after the
// shutdown.
TEST_F(SnippetEditorForm, TheStartUpOpensItForTheTemplateMenusEditItem) {
  InitializeSnippetEditorForm();
  ASSERT_TRUE(ExecuteSnippetEditorProc);
  // Uses a kind other than the default, so the window title proves that the argument is passed on
  // to the form.
  EXPECT_TRUE(RunModal([] { ExecuteSnippetEditorProc(sskDocTools); },
                       [](QWidget* Dialog) {
                         auto* form = qobject_cast<TKvSnippetEditorForm*>(Dialog);
                         ASSERT_NE(form, nullptr);
                         EXPECT_EQ(form->windowTitle(), QStringLiteral("Edit Documentation templates"));
                         form->CancelBtn()->click();
                       }));
  FinalizeSnippetEditorForm();
  EXPECT_FALSE(ExecuteSnippetEditorProc);
}

}  // namespace
}  // namespace kyx::test
