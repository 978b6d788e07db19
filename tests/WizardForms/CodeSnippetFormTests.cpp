// "Edit Code Snippet", "Edit Code Snippets" and the snippet tree: the dialog states of custom,
// predefined and overridden snippets, the four checks of OK, the macro menu, the tree's action
// states and actions on a two-type store, in-place renaming, and the snippet drop-down's
// «edit snippets...» through the two editors.
#include "WizardForms/CodeSnippetFrm.h"
#include "WizardForms/CodeSnippetTypeFrm.h"
#include "TemplateDialogsTestSupport.h"
#include "WizardFormsTestSupport.h"

#include "Controls/CodeSnippetCombos.h"
#include "Controls/ComCtrlsEx.TreeView.h"
#include "Controls/KindBtns.h"
#include "Controls/RichEditEx.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "Platform/Vcl/ActnList.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <memory>

namespace kyx::test {
namespace {

// These names are the keys of the two types in the store; the tests look up types, snippets and
// tree nodes through them.
const QString Getter = QStringLiteral("property-getter");
const QString Setter = QStringLiteral("property-setter");

// A Pascal store of two types: the getter with a predefined, an overridden and a custom
// snippet; the setter with one predefined snippet.
class CodeSnippetDialogs : public TemplateFoldersTest {
protected:
  // The order matters: the image providers are set before any form or frame is created, and the
  // factory must exist before editors are looked up in it. TearDown undoes the steps in exactly
  // the reverse order.
  void SetUp() override {
    TemplateFoldersTest::SetUp();
    TBaseFrame::SetImageProvider(&FImages);
    TBaseForm::SetImageProvider(&FImages);
    // Remembers whether this fixture had to set up the factory itself, so that TearDown finalizes
    // it only in that case and leaves an existing one alone.
    FOwnFactory = EditorFactory == nullptr;
    if (FOwnFactory) InitializeEditable();
    // An editor already registered for either type is taken out and kept in FScripted, so that
    // editing a snippet or a type opens the real dialogs initialized below. The index starts at 0
    // again for each type.
    for (uint16_t type : {etCodeSnippet, etCodeSnippetType}) {
      int index = 0;
      if (TKvEditorClass editor = EditorFactory->GetEditor(type, index)) {
        FScripted.push_back(editor);
        EditorFactory->UnregisterEditor(editor);
      }
    }
    InitializeCodeSnippetForm();
    InitializeCodeSnippetTypeForm();
    FStore = std::make_unique<TCodeSnippetStore>(lanPascal);
    TCodeSnippetType* getter = FStore->DefineSnippetType(Getter);
    getter->SetMacros({QStringLiteral("fieldname"), QStringLiteral("propname")});
    getter->AddPredefinedSnippet(QStringLiteral("Field"), QStringLiteral("Result := <!fieldname!>;"));
    // Starts as a predefined snippet and is then marked as an override with code of its own. The
    // code "Result := nil;" is replaced, and the untick test relies on "Result := Create;" being
    // the current text.
    TCodeSnippet* overridden = getter->AddPredefinedSnippet(QStringLiteral("Lazy"), QStringLiteral("Result := nil;"));
    overridden->SetIsOverride(true);
    overridden->SetCode(QStringLiteral("Result := Create;"));
    TCodeSnippet* custom = getter->AddPredefinedSnippet(QStringLiteral("Mine"), QStringLiteral("Result := 42;"));
    // The snippet is added like a predefined one and becomes custom only through this state, which
    // is what allows renaming and deleting it.
    custom->SetState(cssCustom);
    TCodeSnippetType* setter = FStore->DefineSnippetType(Setter);
    setter->SetMacros({QStringLiteral("value")});
    setter->AddPredefinedSnippet(QStringLiteral("Assign"), QStringLiteral("F := Value;"));
  }
  void TearDown() override {
    // The store goes first, so snippet pointers taken from it must not be used after this point.
    FStore.reset();
    FinalizeCodeSnippetTypeForm();
    FinalizeCodeSnippetForm();
    // The editors return while the factory still exists, that is, before FinalizeEditable.
    // FScripted needs no clearing, because gtest builds a new fixture object for each test.
    for (TKvEditorClass editor : FScripted) EditorFactory->RegisterEditor(editor);
    if (FOwnFactory) FinalizeEditable();
    TBaseForm::SetImageProvider(nullptr);
    TBaseFrame::SetImageProvider(nullptr);
    TemplateFoldersTest::TearDown();
  }
  TCodeSnippetType* Type(const QString& Name) const { return FStore->SnippetTypeByName(Name); }
  TCodeSnippet* Snippet(const QString& TypeName, const QString& Name) const {
    return FStore->GetSnippet(TypeName, Name);
  }
  // Runs the snippet dialog on Snippet.
  bool EditInDialog(TCodeSnippet* Snippet, const std::function<void(TKvCodeSnippetForm*)>& Drive,
                    const QString& Screenshot = {}) {
    // Two answers are kept apart: result is what Edit returned, true after OK and false after
    // Cancel, while shown tells whether a dialog came up at all. Without the check on shown, a
    // dialog that did not open would look like a cancelled one.
    bool result = false;
    const bool shown = RunModal([&] { result = Snippet->Edit(); },
                                [&](QWidget* Dialog) {
                                  auto* form = qobject_cast<TKvCodeSnippetForm*>(Dialog);
                                  // A fatal assertion leaves only this lambda. With a dialog of
                                  // another class Drive is skipped, and the test itself carries on
                                  // with the result.
                                  ASSERT_NE(form, nullptr);
                                  Drive(form);
                                },
                                Screenshot);
    EXPECT_TRUE(shown);
    return result;
  }
  // Reads the direct children from the tree, while Names below reads the same list from the store.
  // Tests compare both to see that the tree follows the store.
  static QStringList Children(TTreeNode* Node) {
    QStringList names;
    for (int i = 0; i < Node->Count(); ++i) names << Node->Item(i)->Text();
    return names;
  }
  static QStringList Names(const TCodeSnippetType* Type) {
    QStringList names;
    for (int i = 0; i < Type->Count(); ++i) names << Type->Snippets(i)->Name();
    return names;
  }

  // Owns the types and snippets; the pointers that Type and Snippet return are borrowed from it.
  std::unique_ptr<TCodeSnippetStore> FStore;
  std::vector<TKvEditorClass> FScripted;
  bool FOwnFactory = false;
  // SetUp hands out the address of this member to both base classes, so TearDown has to set them
  // back to nullptr before the fixture is destroyed.
  TTileImageProvider FImages;
};

// --- the snippet dialog ---------------------------------------------------------------------------

TEST_F(CodeSnippetDialogs, APredefinedSnippetNeedsTheOverrideBoxBeforeOK) {
  TCodeSnippet* field = Snippet(Getter, QStringLiteral("Field"));
  const bool ok = EditInDialog(
      field,
      [](TKvCodeSnippetForm* Form) {
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("Edit Code Snippet"));
        EXPECT_EQ(Form->TypeEdit()->text(), Getter);
        EXPECT_TRUE(Form->TypeEdit()->isReadOnly());
        EXPECT_EQ(Form->NameEdit()->text(), QStringLiteral("Field"));
        EXPECT_TRUE(Form->NameEdit()->isReadOnly());
        EXPECT_TRUE(Form->CodeMemo()->isReadOnly());
        EXPECT_FALSE(Form->MacroButton()->isEnabled());
        // Without the override there is nothing to save on a predefined snippet, so OK is off
        // together with the memo and the macro button. The click on the box below must switch all
        // three.
        EXPECT_FALSE(Form->OKBtn()->isEnabled());
        EXPECT_TRUE(Form->OverrideBox()->isEnabled());
        EXPECT_EQ(Form->HintPanel()->Caption(),
                  QStringLiteral("Use TABs to indent code. Tabs are expanded where required."));
        EXPECT_GT(Form->CodeMemo()->tabStopDistance(), 0.0);
        SaveScreenshot(Form, QStringLiteral("TKvCodeSnippetForm-predefined"));
        Form->OverrideBox()->click();
        EXPECT_FALSE(Form->CodeMemo()->isReadOnly());
        EXPECT_TRUE(Form->MacroButton()->isEnabled());
        EXPECT_TRUE(Form->OKBtn()->isEnabled());
        EXPECT_TRUE(Form->NameEdit()->isReadOnly()) << "only custom snippets are renamed";
        Form->CodeMemo()->setPlainText(QStringLiteral("Result := F<!propname!>;\n"));
        Form->OKBtn()->click();
      });
  ASSERT_TRUE(ok);
  EXPECT_EQ(field->State(), cssOverride);
  // The memo works with "\n" and the snippet stores "\r\n", so the one line break typed at the end
  // comes back as exactly one CR LF pair.
  EXPECT_EQ(field->Code(), QStringLiteral("Result := F<!propname!>;\r\n"));
  EXPECT_EQ(field->Name(), QStringLiteral("Field"));
}

TEST_F(CodeSnippetDialogs, UntickingAnOverrideRestoresThePredefinedStateAfterANote) {
  // The recorder is created before the dialog runs, because the note is sent while OK is handled.
  TBusRecorder bus;
  TCodeSnippet* lazy = Snippet(Getter, QStringLiteral("Lazy"));
  const bool ok = EditInDialog(lazy, [](TKvCodeSnippetForm* Form) {
    EXPECT_TRUE(Form->OverrideBox()->isChecked());
    EXPECT_FALSE(Form->CodeMemo()->isReadOnly());
    Form->OverrideBox()->click();
    EXPECT_TRUE(Form->CodeMemo()->isReadOnly());
    // This differs from a snippet that was predefined from the start, where an unticked box keeps
    // OK off: here the unticking itself is the change to be saved.
    EXPECT_TRUE(Form->OKBtn()->isEnabled()) << "an overridden snippet may be set back";
    Form->OKBtn()->click();
  });
  ASSERT_TRUE(ok);
  EXPECT_EQ(bus.Notes, QStringList{QStringLiteral("Modified predefined code is restored only after restarting.")});
  // Only the state goes back at once. The code keeps the overridden text, which is why the user
  // gets the note about restarting.
  EXPECT_EQ(lazy->State(), cssPredefined);
  EXPECT_EQ(lazy->Code(), QStringLiteral("Result := Create;")) << "the code shown stays until the next start";
}

TEST_F(CodeSnippetDialogs, TheChecksOfOK) {
  TCodeSnippet* mine = Snippet(Getter, QStringLiteral("Mine"));
  // The text is compared exactly, including the lone "\r" between its two sentences.
  const QString tabQuestion =
      QStringLiteral("Use TABs to indent code. TABs are auto expanded when applying the snippet.\rAccept anyway?");
  const QString emptyQuestion = QStringLiteral("Empty code fragment defined. Accept anyway?");
  // One row holds the memo text, the answers queued for the questions it raises, the questions and
  // errors expected, and whether OK closes the dialog. In the first row three lines have a blank
  // in their indentation, "    A;", "  B;" and "\t  C;", yet one question is expected. In the
  // fourth, " \n\t\n" is white space only and raises the question about empty code, not the one
  // about tabs.
  struct TCase {
    const char* Name;
    QString Code;
    std::deque<TModalResult> Answers;
    QStringList Questions;
    QStringList Errors;
    bool Closed;
  } cases[] = {
      {"a blank-indented second line asks once", "begin\n    A;\n  B;\n\t  C;\nend;", {mrOk}, {tabQuestion}, {}, true},
      {"tabs before the code ask nothing", "begin\n\tA;\n\t\tB;\nend;", {}, {}, {}, true},
      {"a tab then a blank asks", "begin\n\t A;\nend;", {mrCancel}, {tabQuestion}, {}, false},
      {"empty code asks; Cancel keeps the dialog", " \n\t\n", {mrCancel}, {emptyQuestion}, {}, false},
      {"empty code accepted", "", {mrOk}, {emptyQuestion}, {}, true},
  };
  // All rows edit the same snippet, and an accepted row changes its code. That does not disturb
  // the next row, since each one sets the whole memo text itself.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new recorder for each row keeps the questions of one row out of the next.
    TBusRecorder bus;
    bus.Answers = c.Answers;
    // Messages reading exactly "Operation aborted" are filtered out before the comparison below,
    // so a row with a refused question can still expect an empty error list.
    TCapturedErrors errors;
    bool closed = false;
    EditInDialog(mine, [&](TKvCodeSnippetForm* Form) {
      EXPECT_FALSE(Form->NameEdit()->isReadOnly());
      EXPECT_FALSE(Form->OverrideBox()->isEnabled());
      Form->CodeMemo()->setPlainText(c.Code);
      Form->OKBtn()->click();
      // Read right after the click: a refused OK leaves the form visible. It must then be
      // cancelled here, or the modal run would not end and the next row could not start.
      closed = !Form->isVisible();
      if (!closed) Form->CancelBtn()->click();
    });
    EXPECT_EQ(closed, c.Closed);
    EXPECT_EQ(bus.Questions, c.Questions);
    // A refused question ends the close silently (the handler drops the abort).
    EXPECT_EQ(errors.Take().filter(QRegularExpression(QStringLiteral("^(?!Operation aborted$)"))), c.Errors);
  }
}

TEST_F(CodeSnippetDialogs, ADuplicateOrEmptyNameKeepsTheDialogOpen) {
  TCodeSnippet* mine = Snippet(Getter, QStringLiteral("Mine"));
  TCapturedErrors errors;
  const bool ok = EditInDialog(mine, [&](TKvCodeSnippetForm* Form) {
    // The name is trimmed and compared without regard to case: " field " becomes "field", which
    // collides with the existing "Field". The message quotes the trimmed text as typed, not the
    // existing spelling.
    Form->NameEdit()->setText(QStringLiteral(" field "));
    Form->OKBtn()->click();
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(errors.Take(), QStringList{QStringLiteral("A code snippet named \"field\" already exists")});
    // Blanks alone trim to an empty name, which has its own message. The list holds only this
    // message because the previous Take already removed the first one.
    Form->NameEdit()->setText(QStringLiteral("   "));
    Form->OKBtn()->click();
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(errors.Take(), QStringList{QStringLiteral("Unnamed code snippet not allowed")});
    Form->NameEdit()->setText(QStringLiteral("  Answer  "));
    Form->OKBtn()->click();
  });
  ASSERT_TRUE(ok);
  EXPECT_EQ(mine->Name(), QStringLiteral("Answer"));
  EXPECT_EQ(mine->State(), cssCustom) << "the box leaves a custom snippet custom";
}

TEST_F(CodeSnippetDialogs, TheMacroMenuInsertsTagsAtTheCaretAndCancelChangesNothing) {
  TCodeSnippet* mine = Snippet(Getter, QStringLiteral("Mine"));
  const bool ok = EditInDialog(mine, [](TKvCodeSnippetForm* Form) {
    QStringList captions;
    // Separators carry no caption to compare, so they are listed as "-".
    for (QAction* action : Form->MacroMenu()->actions()) captions << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(captions, (QStringList{"fieldname", "propname", "-", "Cancel"}));
    QTextCursor cursor = Form->CodeMemo()->textCursor();
    // "Result := " is 10 characters long, so positions 10 to 12 select the "42". The macro tag
    // replaces that selection and the semicolon behind it stays.
    cursor.setPosition(10);
    cursor.setPosition(12, QTextCursor::KeepAnchor);
    Form->CodeMemo()->setTextCursor(cursor);
    // Action 1 is "propname", in the order of the captions checked above.
    Form->MacroMenu()->actions().at(1)->trigger();
    EXPECT_EQ(Form->CodeMemo()->toPlainText(), QStringLiteral("Result := <!propname!>;"));
    Form->CancelBtn()->click();
  });
  EXPECT_FALSE(ok);
  // The memo already showed the inserted tag, so the unchanged code proves that edits reach the
  // snippet only through OK.
  EXPECT_EQ(mine->Code(), QStringLiteral("Result := 42;"));
  TOtherEditable other;
  // Each editor accepts only its own kind of editable and throws from the constructor for another
  // one, so no half-built editor is left behind.
  EXPECT_THROW(TCodeSnippetEditor editor(&other), EInvalidCast);
  EXPECT_THROW(TCodeSnippetTypeEditor editor(&other), EInvalidCast);
}

// --- the snippet tree -----------------------------------------------------------------------------

class CodeSnippetTree : public CodeSnippetDialogs {
protected:
  // The base fixture has to run first, since the frame is loaded from the store it builds. The
  // frame is a child of FWindow and is destroyed with it, so FFrame is a plain pointer.
  void SetUp() override {
    CodeSnippetDialogs::SetUp();
    FWindow = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(FWindow.get());
    FFrame = TBaseFrame::Create<TKvCodeSnippetsFrame>(FWindow.get());
    layout->addWidget(FFrame);
    FFrame->LoadSnippetStore(*FStore);
    FWindow->resize(360, 420);
    FWindow->show();
  }
  void TearDown() override {
    // The window and its frame go before the base TearDown frees the store, because the tree nodes
    // stand for types and snippets in that store.
    FWindow.reset();
    CodeSnippetDialogs::TearDown();
  }
  void Select(const QString& TypeName, const QString& Name = {}) {
    // An empty Name selects the node of the type itself, otherwise the node of the snippet.
    TTreeNode* node = Name.isEmpty() ? FFrame->TypeNode(Type(TypeName)) : FFrame->SnippetNode(Snippet(TypeName, Name));
    ASSERT_NE(node, nullptr);
    FFrame->Tree()->SetSelected(node);
    // Refreshed by hand, so that the checks and triggers that follow see the states for the new
    // selection.
    FFrame->UpdateActions();
  }
  // The enabled actions, in the frame's order.
  QStringList Enabled() const {
    // The order of this list is the order in which the expected captions must be written in
    // TheActionStates.
    QStringList enabled;
    for (TCustomAction* action : {FFrame->AddAction(), FFrame->EditAction(), FFrame->RenameAction(),
                                  FFrame->DuplicateAction(), FFrame->DeleteAction(), FFrame->MoveUpAction(),
                                  FFrame->MoveDownAction()})
      if (action->isEnabled()) enabled << action->Caption();
    return enabled;
  }
  // Runs Action, which opens the snippet dialog that Drive works.
  void RunWithDialog(TCustomAction* Action, const std::function<void(TKvCodeSnippetForm*)>& Drive) {
    EXPECT_TRUE(RunModal([&] { Action->trigger(); },
                         [&](QWidget* Dialog) {
                           auto* form = qobject_cast<TKvCodeSnippetForm*>(Dialog);
                           ASSERT_NE(form, nullptr);
                           Drive(form);
                         }));
  }

  std::unique_ptr<QWidget> FWindow;
  TKvCodeSnippetsFrame* FFrame = nullptr;
};

TEST_F(CodeSnippetTree, TypesInStoreOrderWithTheirSnippetsAndThePopup) {
  TTreeViewEx* tree = FFrame->Tree();
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(Children(FFrame->TypeNode(Type(Getter))), (QStringList{"Field", "Lazy", "Mine"}));
  EXPECT_EQ(Children(FFrame->TypeNode(Type(Setter))), QStringList{"Assign"});
  EXPECT_TRUE(FFrame->TypeNode(Type(Getter))->Expanded());
  EXPECT_EQ(FFrame->SnippetNode(Snippet(Getter, "Lazy"))->ImageIndex(), FFrame->SnippetImage(cssOverride));
  EXPECT_EQ(FFrame->SnippetNode(Snippet(Getter, "Mine"))->ImageIndex(), FFrame->SnippetImage(cssCustom));
  EXPECT_EQ(FFrame->TypeNode(Type(Setter))->ImageIndex(), FFrame->TypeImage());
  // Guards the image checks above: if SnippetImage gave the same index for every state, those
  // comparisons would pass without proving anything.
  EXPECT_NE(FFrame->SnippetImage(cssPredefined), FFrame->SnippetImage(cssCustom));
  QStringList popup;
  for (QAction* action : FFrame->Popup()->actions()) popup << (action->isSeparator() ? "-" : action->text());
  EXPECT_EQ(popup, (QStringList{"Add Snippet", "Edit", "Rename", "Duplicate", "-", "Delete", "-", "Move Up",
                                "Move Down"}));
  // The named images (the moves take the shared arrows by number, which the tiles lack).
  for (TCustomAction* action : {FFrame->AddAction(), FFrame->EditAction(), FFrame->RenameAction(),
                                FFrame->DuplicateAction(), FFrame->DeleteAction()})
    EXPECT_GE(action->ImageIndex(), 0) << action->Caption().toStdString();
  // The provider records the names it was asked for, so a misspelled image name shows up here.
  for (const char* name : {"Snippet Folder", "Custom Snippet", "Snippet Override", "Predefined Snippet", "Add Snippet",
                           "Edit Snippet", "Rename Snippet", "Duplicate Snippet", "Delete Snippet"})
    EXPECT_TRUE(FImages.Loaded.contains(QString::fromLatin1(name))) << name;
  SaveScreenshot(FWindow.get(), QStringLiteral("TKvCodeSnippetsFrame"));
}

TEST_F(CodeSnippetTree, TheActionStates) {
  const struct {
    const char* Type;
    const char* Snippet;
    QStringList Enabled;
  } cases[] = {
      {nullptr, nullptr, {}},
      {"property-getter", "", {"Add Snippet"}},
      {"property-getter", "Field", {"Add Snippet", "Edit", "Duplicate", "Move Down"}},
      {"property-getter", "Lazy", {"Add Snippet", "Edit", "Duplicate", "Move Up", "Move Down"}},
      {"property-getter", "Mine", {"Add Snippet", "Edit", "Rename", "Duplicate", "Delete", "Move Up"}},
      {"property-setter", "Assign", {"Add Snippet", "Edit", "Duplicate"}},
  };
  // A null Type means that nothing is selected, and an empty Snippet means the type node. The rows
  // show the rules: Rename and Delete need a custom snippet, the first snippet cannot move up nor
  // the last one down, and "Assign", alone in its type, can do neither.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Snippet ? c.Snippet : "nothing");
    if (c.Type) {
      Select(QString::fromLatin1(c.Type), QString::fromLatin1(c.Snippet));
    } else {
      FFrame->Tree()->SetSelected(nullptr);
      FFrame->UpdateActions();
    }
    EXPECT_EQ(Enabled(), c.Enabled);
  }
}

TEST_F(CodeSnippetTree, AddDuplicateDeleteAndMove) {
  // Add on a snippet adds to its type; the new snippet is selected.
  Select(Setter, QStringLiteral("Assign"));
  RunWithDialog(FFrame->AddAction(), [](TKvCodeSnippetForm* Form) {
    Form->NameEdit()->setText(QStringLiteral("Checked"));
    Form->CodeMemo()->setPlainText(QStringLiteral("if F <> Value then\n\tF := Value;"));
    Form->OKBtn()->click();
  });
  // Checked in the store and then in the tree, since an add has to change both.
  EXPECT_EQ(Names(Type(Setter)), (QStringList{"Assign", "Checked"}));
  EXPECT_EQ(Children(FFrame->TypeNode(Type(Setter))), (QStringList{"Assign", "Checked"}));
  EXPECT_EQ(FFrame->SelectedSnippet(), Snippet(Setter, "Checked"));
  // A cancelled add leaves the type as it was.
  Select(Getter);
  RunWithDialog(FFrame->AddAction(), [](TKvCodeSnippetForm* Form) { Form->CancelBtn()->click(); });
  // The add must leave no trace in the store when its dialog is cancelled.
  EXPECT_EQ(Names(Type(Getter)), (QStringList{"Field", "Lazy", "Mine"}));
  // Duplicate copies the code into a new custom snippet.
  Select(Getter, QStringLiteral("Field"));
  RunWithDialog(FFrame->DuplicateAction(), [](TKvCodeSnippetForm* Form) {
    EXPECT_EQ(Form->CodeMemo()->toPlainText(), QStringLiteral("Result := <!fieldname!>;"));
    Form->NameEdit()->setText(QStringLiteral("Field copy"));
    Form->OKBtn()->click();
  });
  EXPECT_EQ(Children(FFrame->TypeNode(Type(Getter))), (QStringList{"Field", "Lazy", "Mine", "Field copy"}));
  ASSERT_EQ(FFrame->SelectedSnippet(), Snippet(Getter, "Field copy"));
  // The source is predefined, but its copy is custom, so it can be renamed and deleted.
  EXPECT_EQ(FFrame->SelectedSnippet()->State(), cssCustom);
  // Move up twice, then down once.
  FFrame->MoveUpAction()->trigger();
  // The copy starts last, behind "Mine". The first move puts it before "Mine", the second before
  // "Lazy", and the move down returns it behind "Lazy". The selection has to stay on the moved
  // snippet each time, or the next trigger would move another one.
  FFrame->MoveUpAction()->trigger();
  FFrame->MoveDownAction()->trigger();
  EXPECT_EQ(Names(Type(Getter)), (QStringList{"Field", "Lazy", "Field copy", "Mine"}));
  EXPECT_EQ(Children(FFrame->TypeNode(Type(Getter))), Names(Type(Getter)));
  EXPECT_EQ(FFrame->SelectedSnippet(), Snippet(Getter, "Field copy"));
  // Delete, without a question; predefined snippets are not deleted.
  FFrame->DeleteAction()->trigger();
  EXPECT_EQ(Children(FFrame->TypeNode(Type(Getter))), (QStringList{"Field", "Lazy", "Mine"}));
  EXPECT_EQ(FFrame->SelectedSnippet(), nullptr);
  Select(Getter, QStringLiteral("Field"));
  // Called directly, past the disabled action, to show that the method itself refuses a predefined
  // snippet.
  FFrame->DeleteSnippet();
  EXPECT_EQ(Names(Type(Getter)), (QStringList{"Field", "Lazy", "Mine"}));
  // Edit rebuilds the type with the snippet selected.
  Select(Getter, QStringLiteral("Mine"));
  RunWithDialog(FFrame->EditAction(), [](TKvCodeSnippetForm* Form) {
    Form->NameEdit()->setText(QStringLiteral("Ours"));
    Form->OKBtn()->click();
  });
  EXPECT_EQ(Children(FFrame->TypeNode(Type(Getter))), (QStringList{"Field", "Lazy", "Ours"}));
  EXPECT_EQ(FFrame->SelectedSnippet(), Snippet(Getter, "Ours"));
}

TEST_F(CodeSnippetTree, InPlaceRenameOfCustomSnippetsOnly) {
  // The host's default button.
  auto* defaultButton = new TKindButton(FWindow.get());
  // The OK kind makes this the default button of the window. Return typed in the in-place editor
  // must not press it, so the frame has to take the default away during editing and give it back
  // afterwards.
  defaultButton->SetKind(bkOK);
  FWindow->layout()->addWidget(defaultButton);
  TCapturedErrors errors;
  TTreeViewEx* tree = FFrame->Tree();
  // Type nodes and predefined snippets refuse.
  Select(Getter);
  // Passes if EditText refuses or if no editor is open after it; only a success with an open
  // editor fails.
  EXPECT_FALSE(FFrame->TypeNode(Type(Getter))->EditText() && tree->IsEditing());
  Select(Getter, QStringLiteral("Field"));
  tree->setFocus();
  FFrame->SnippetNode(Snippet(Getter, "Field"))->EditText();
  EXPECT_FALSE(tree->IsEditing());
  // A custom snippet: while it is edited the shortcuts and the default button are off.
  Select(Getter, QStringLiteral("Mine"));
  // Kept before editing starts, because the shortcut is 0 while the editor is open and must come
  // back unchanged.
  const TShortCut renameKey = FFrame->RenameAction()->ShortCut();
  FFrame->RenameAction()->trigger();
  ASSERT_TRUE(tree->IsEditing());
  EXPECT_TRUE(FFrame->InplaceEditing());
  EXPECT_EQ(FFrame->RenameAction()->ShortCut(), TShortCut(0));
  EXPECT_FALSE(defaultButton->isDefault());
  // "Lazy" is taken by another snippet of the same type, so this rename has to be refused.
  tree->EditorWidget()->setText(QStringLiteral("Lazy"));
  QTest::keyClick(tree->EditorWidget(), Qt::Key_Return);
  // A duplicate name keeps the old one.
  EXPECT_TRUE(WaitFor([&] { return !tree->IsEditing(); }));
  EXPECT_FALSE(FFrame->InplaceEditing());
  EXPECT_EQ(errors.Take(), QStringList{QStringLiteral("A code snippet named \"Lazy\" already exists")});
  EXPECT_EQ(Snippet(Getter, "Mine")->Name(), QStringLiteral("Mine"));
  // The node must fall back to the old name as well, or the tree would show a name that the store
  // does not have.
  EXPECT_EQ(FFrame->SnippetNode(Snippet(Getter, "Mine"))->Text(), QStringLiteral("Mine"));
  EXPECT_EQ(FFrame->RenameAction()->ShortCut(), renameKey);
  EXPECT_TRUE(defaultButton->isDefault());
  // A new name goes to the snippet.
  FFrame->RenameAction()->trigger();
  // Editing starts a second time on the same node, so the refused rename must have left the frame
  // ready for another one.
  ASSERT_TRUE(tree->IsEditing());
  tree->EditorWidget()->setText(QStringLiteral("Answer"));
  QTest::keyClick(tree->EditorWidget(), Qt::Key_Return);
  EXPECT_TRUE(WaitFor([&] { return !tree->IsEditing(); }));
  EXPECT_EQ(Names(Type(Getter)), (QStringList{"Field", "Lazy", "Answer"}));
  EXPECT_EQ(FFrame->SelectedSnippet()->Name(), QStringLiteral("Answer"));
}

TEST_F(CodeSnippetTree, LoadingOneTypeAndAnUnknownType) {
  FFrame->LoadSnippetType(*FStore, Setter);
  ASSERT_EQ(FFrame->Tree()->topLevelItemCount(), 1);
  EXPECT_EQ(FFrame->Tree()->Selected(), FFrame->TypeNode(Type(Setter)));
  // An unknown type empties the tree; the nodes of the type loaded before must not remain, and
  // with nothing selected no action is enabled.
  FFrame->LoadSnippetType(*FStore, QStringLiteral("no-such-type"));
  EXPECT_EQ(FFrame->Tree()->topLevelItemCount(), 0);
  EXPECT_EQ(Enabled(), QStringList{});
}

// --- «edit snippets...» -----------------------------------------------------------------------------

TEST_F(CodeSnippetDialogs, EditSnippetsInABoundComboOpensTheTypeOnlyAndKeepsTheChoice) {
  QComboBox combo;
  MakeSnippetCombo(*FStore, Getter, &combo);
  SetComboSnippetName(&combo, QStringLiteral("Lazy"));
  // «edit snippets...» is the last entry. The index is worked out at each call, because the number
  // of entries changes between the two runs. The signal is emitted by hand, since QComboBox sends
  // activated only for a choice by the user.
  const auto chooseEditSnippets = [&combo] { Q_EMIT combo.activated(combo.count() - 1); };
  // Something else changes: the choice stays.
  EXPECT_TRUE(RunModal(chooseEditSnippets,
                       [&](QWidget* Dialog) {
                         auto* form = qobject_cast<TKvCodeSnippetTypeForm*>(Dialog);
                         ASSERT_NE(form, nullptr);
                         EXPECT_EQ(form->windowTitle(), QStringLiteral("Edit Code Snippets"));
                         TKvCodeSnippetsFrame* frame = form->Frame();
                         ASSERT_EQ(frame->Tree()->topLevelItemCount(), 1);
                         EXPECT_EQ(frame->Tree()->topLevelItem(0)->text(0), Getter);
                         // The dialog works on the same store as the combo, so a snippet looked up
                         // in the fixture has its node in this frame.
                         frame->Tree()->SetSelected(frame->SnippetNode(Snippet(Getter, "Mine")));
                         frame->UpdateActions();
                         frame->MoveUpAction()->trigger();
                         SaveScreenshot(form, QStringLiteral("TKvCodeSnippetTypeForm"));
                         form->CloseBtn()->click();
                       }));
  // The choice is kept by name, not by position: moving "Mine" up pushes "Lazy" from entry 2 to
  // entry 3, and it is still the chosen one.
  EXPECT_EQ(GetComboSnippetName(&combo), QStringLiteral("Lazy"));
  EXPECT_EQ(Entries(&combo), (QStringList{"«none»", "Field", "Mine", "Lazy", "«edit snippets...»"}));
  // The chosen snippet is deleted: «none».
  SetComboSnippetName(&combo, QStringLiteral("Mine"));
  EXPECT_TRUE(RunModal(chooseEditSnippets, [&](QWidget* Dialog) {
    auto* form = qobject_cast<TKvCodeSnippetTypeForm*>(Dialog);
    ASSERT_NE(form, nullptr);
    TKvCodeSnippetsFrame* frame = form->Frame();
    frame->Tree()->SetSelected(frame->SnippetNode(Snippet(Getter, "Mine")));
    frame->UpdateActions();
    frame->DeleteAction()->trigger();
    form->CloseBtn()->click();
  }));
  EXPECT_EQ(combo.currentText(), QStringLiteral("«none»"));
  // «none» is only the text shown; as a snippet name it reads as empty.
  EXPECT_TRUE(GetComboSnippetName(&combo).isEmpty());
}

}  // namespace
}  // namespace kyx::test
