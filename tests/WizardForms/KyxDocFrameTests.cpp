// The documentation page of the entity editors, offscreen: loading and saving a method's
// documentation and one-liner, the one-liner bar by the profile, the default template's void
// variant, the spell check of one-liner and memo, live checking stopped when the host window
// closes, the editing actions' states and the tool bar and menu.
#include "SpellCheckerTestSupport.h"

#include "Common/Kyx.ImagesConst.h"
#include "Controls/RichEditEx.h"
#include "Editing/GoldenTextRunner.h"
#include "Engine/MemberItems.h"
#include "Engine/Surrounds.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/ImgList.h"
#include "WizardForms/KyxDocFrames.h"
#include "Wizards/DocTools.h"
#include "Wizards/KyxDocHandlers.h"
#include "Wizards/SurroundHandler.h"
#include "WizardFormsTestSupport.h"
#include "World/MessageRecorder.h"
#include "support/ScopedEnv.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace kyx::test {
namespace {

// The memo's lines as a memo counts them: the empty paragraph after a final line break is none.
QStringList MemoLines(const QTextEdit* Memo) {
  QStringList lines = Memo->toPlainText().split(u'\n');
  // One empty entry at most is dropped: "A\n" splits into "A" and "" and gives one line, while
  // "A\n\n" keeps a blank second line. An empty memo gives no lines at all.
  if (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast();
  return lines;
}

// The frame in a dialog of its own, as the entity editors hold it.
struct TDocHost {
  // Dialog is declared before Frame and so exists when the frame is created in it. The layout
  // makes the frame a child of Dialog, which deletes it; Frame is a plain pointer that is valid as
  // long as the host.
  TDocHost() : Frame(TBaseFrame::Create<TKyxDocFrame>(&Dialog)) {
    auto* layout = new QVBoxLayout(&Dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Frame);
    Dialog.resize(420, 260);
  }
  QDialog Dialog;
  TKyxDocFrame* Frame;
};

// Fixture for the frame tests that need a method with parsed documentation. The profile it changes
// is shared by the whole process, so the one-liner mode is set to a known value before and after
// each test.
class KyxDocFrameTest : public ModuleEditorTest {
protected:
  KyxDocFrameTest()
      : FHome("HOME", FDir.Path().toUtf8()), FData("XDG_DATA_HOME", FDir.File(QStringLiteral("data")).toUtf8()) {}
  void SetUp() override {
    ModuleEditorTest::SetUp();
    // The constructor has already redirected HOME and XDG_DATA_HOME, so a folder worked out from
    // them after this reset lies in the temporary directory.
    ResetEmbraceSnippetsFolder();
    Profile().SetOneLinerMode(olmBeforeDoc);
  }
  void TearDown() override {
    // Puts the mode back even when a test that disabled one-liners was left early by a failed
    // ASSERT.
    Profile().SetOneLinerMode(olmBeforeDoc);
    FinalizeSurroundHandler();
    ResetEmbraceSnippetsFolder();
    // The item goes before the parser that read its documentation. Left to the destructors the
    // order would be reversed, because Parser is declared after Method.
    Method.reset();
    Parser.reset();
    ModuleEditorTest::TearDown();
  }
  static TKyxDocProfile& Profile() { return KyxDocOptions()->Profiles(lanPascal); }

  // A method declared below Prolog, its documentation references read by the parser.
  TMethodItem* MethodBelow(const QStringList& Prolog) {
    // Replaces the item of an earlier call, so a pointer returned before is dangling from here on.
    // The fixture keeps ownership, and the new pointer is valid until the next call or TearDown.
    Method = TCodeItem::NewItem<TMethodItem>();
    Method->SetName(QStringLiteral("Bar"));
    Method->SetLineNr(int(Prolog.size()));
    Method->SetPrologLine(Prolog.isEmpty() ? -1 : 0);
    Method->SetIndention(4);
    PrologLines.Clear();
    // The parser receives the address of this list, so it is a field that outlives the call and
    // not a local copy.
    PrologLines.AddStrings(Prolog);
    Parser = std::make_unique<TKyxDocParser>();
    Parser->ExtractRelativeDocs(Method.get(), &PrologLines, true, 2);
    return Method.get();
  }

  // FDir has to stay in front of the two environment overrides: their initializers use its path,
  // and it is destroyed after them.
  TempDir FDir;
  ScopedEnv FHome;
  ScopedEnv FData;
  std::unique_ptr<TMethodItem> Method;
  std::unique_ptr<TKyxDocParser> Parser;
  TStringList PrologLines;
};

// The "//1" line is read as the one-liner and the two "///" lines as the documentation, joined
// with a blank into "Draws the shape on the canvas given." The four leading blanks match the
// indention set in MethodBelow.
const QStringList DocumentedProlog = {"    //1 Draws the shape.", "    /// Draws the shape on the canvas",
                                      "    /// given."};

// Three saves run on the same method, each after one more edit, so every step also checks that the
// blocks not yet touched stay unmodified. Their order matters.
TEST_F(KyxDocFrameTest, LoadingAMethodFillsMemoAndOneLinerAndSavingWritesOnlyWhatWasEdited) {
  TMethodItem* method = MethodBelow(DocumentedProlog);
  // Declared before the host, so the placeholder images exist when the frame is built and outlive
  // it.
  TPlaceholderKyxImages images;
  TDocHost host;
  host.Frame->LoadDocumentation(method);
  host.Dialog.show();
  // isVisible is true only when the parents are shown too, so the bar can be checked only after
  // the dialog is on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.Dialog));
  EXPECT_EQ(host.Frame->CodeItemKind(), ckMethod);
  EXPECT_EQ(host.Frame->DocMemo()->toPlainText(), QStringLiteral("Draws the shape on the canvas given."));
  EXPECT_EQ(host.Frame->OneLiner(), QStringLiteral("Draws the shape."));
  EXPECT_TRUE(host.Frame->OneLinerBar()->isVisible());
  EXPECT_EQ(host.Frame->OneLinerLabel()->text(), QStringLiteral("&One liner"));
  // Loading must not look like typing. A set modified flag would make the next save write the
  // block back, and an undo step would let the user undo the loading itself.
  EXPECT_FALSE(host.Frame->DocMemo()->document()->isModified());
  EXPECT_FALSE(host.Frame->DocMemo()->document()->isUndoAvailable());
  SaveScreenshot(&host.Dialog, QStringLiteral("TKyxDocFrame-oneLiner"));

  // Nothing typed: nothing saved.
  host.Frame->SaveDocumentation(method);
  EXPECT_FALSE(method->DocRefs(dkDocumentation)->Modified());
  EXPECT_FALSE(method->DocRefs(dkOneLiner)->Modified());
  EXPECT_FALSE(Parser->GetModified());

  // The one-liner typed: only its block changes.
  host.Frame->OneLinerEdit()->setFocus();
  // Key strokes set the edit's modified flag, which setText would clear. The cursor stands at the
  // end of the loaded text, so the result is "Draws the shape. Fast".
  QTest::keyClicks(host.Frame->OneLinerEdit(), QStringLiteral(" Fast"));
  host.Frame->SaveDocumentation(method);
  EXPECT_FALSE(method->DocRefs(dkDocumentation)->Modified());
  ASSERT_TRUE(method->DocRefs(dkOneLiner)->Modified());
  EXPECT_EQ(method->DocRefs(dkOneLiner)->Documentation().ToStringList(), QStringList{"Draws the shape. Fast"});

  // Two memo lines typed: the block holds them as lines.
  host.Frame->DocMemo()->setFocus();
  // Without this the Return would split the text at the cursor's place after loading instead of
  // starting a second line below it.
  host.Frame->DocMemo()->moveCursor(QTextCursor::End);
  QTest::keyClick(host.Frame->DocMemo(), Qt::Key_Return);
  QTest::keyClicks(host.Frame->DocMemo(), QStringLiteral("Second line"));
  host.Frame->SaveDocumentation(method);
  ASSERT_TRUE(method->DocRefs(dkDocumentation)->Modified());
  EXPECT_EQ(method->DocRefs(dkDocumentation)->Documentation().ToStringList(),
            (QStringList{"Draws the shape on the canvas given.", "Second line"}));
  // The parser reports the change made through the item's blocks; it was still unmodified after
  // the first save.
  EXPECT_TRUE(Parser->GetModified());
}

TEST_F(KyxDocFrameTest, AProfileWithoutOneLinersHidesTheBarAndSavingLeavesTheOneLinerBlock) {
  TMethodItem* method = MethodBelow(DocumentedProlog);
  // The mode is set before the frame is created and loaded, so the frame meets the disabled mode
  // from the start.
  Profile().SetOneLinerMode(olmDisabled);
  TDocHost host;
  // A pending one-liner edit from before the load is there to show that neither the load nor the
  // later save brings it into the method.
  host.Frame->SetOneLiner(QStringLiteral("typed before"));
  host.Frame->OneLinerEdit()->setModified(true);
  host.Frame->LoadDocumentation(method);
  host.Dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.Dialog));
  EXPECT_FALSE(host.Frame->OneLinerBar()->isVisible());
  host.Frame->OneLinerEdit()->setText(QStringLiteral("hidden text"));
  // setText clears the modified flag, so it is set by hand afterwards. Otherwise the unchanged
  // block could be explained by an edit that looked untouched, and not by the disabled mode.
  host.Frame->OneLinerEdit()->setModified(true);
  host.Frame->SaveDocumentation(method);
  ASSERT_NE(method->DocRefs(dkOneLiner), nullptr);
  EXPECT_FALSE(method->DocRefs(dkOneLiner)->Modified());
  EXPECT_EQ(method->DocRefs(dkOneLiner)->Documentation().ToStringList(), QStringList{"Draws the shape."});
}

TEST_F(KyxDocFrameTest, AnItemWithoutDocumentationBlocksGivesAnEmptyMemoAndKeepsTheOneLinerEdit) {
  // No parser read the item: it has no blocks at all.
  Method = TCodeItem::NewItem<TMethodItem>();
  TMethodItem* method = Method.get();
  TDocHost host;
  // Both fields get a text first, because they behave differently: without blocks the memo is
  // emptied, while the one-liner edit keeps what it holds.
  host.Frame->DocMemo()->setPlainText(QStringLiteral("old"));
  host.Frame->SetOneLiner(QStringLiteral("kept"));
  host.Frame->LoadDocumentation(method);
  EXPECT_TRUE(host.Frame->DocMemo()->toPlainText().isEmpty());
  EXPECT_EQ(host.Frame->OneLiner(), QStringLiteral("kept"));
  // Saving an item without blocks writes nothing and does not fail.
  host.Frame->DocMemo()->setPlainText(QStringLiteral("typed"));
  host.Frame->SaveDocumentation(method);
  EXPECT_EQ(method->DocRefs(dkDocumentation), nullptr);
  // A null item is a valid argument and resets the kind to ckNone.
  host.Frame->LoadDocumentation(nullptr);
  EXPECT_EQ(host.Frame->CodeItemKind(), ckNone);
}

// One run of the default template: TypeName is what the typename macro resolves to, empty for a
// procedure, and Memo holds the expected lines as MemoLines counts them.
struct TDefaultTemplateCase {
  const char* Name;
  const char* TypeName;
  QStringList Memo;
};

TEST_F(KyxDocFrameTest, TheDefaultTemplateOfAMethodTakesTheVoidVariantForAVoidTypeName) {
  // An empty type name leaves out the returns pair, while "Integer" adds "<returns> Integer" and
  // "</returns>" before the parameter. The closing "" is a real blank line: the text ends in two
  // line breaks, and MemoLines drops just one empty entry.
  const TDefaultTemplateCase cases[] = {
      {"void", "", {"<summary>TFoo.Bar ", "</summary>", "<param name=\"X\"> (Integer) </param>", ""}},
      {"function",
       "Integer",
       {"<summary>TFoo.Bar ", "</summary>", "<returns> Integer", "</returns>", "<param name=\"X\"> (Integer) </param>", ""}},
  };
  for (const TDefaultTemplateCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMethodItem* method = MethodBelow({});
    // A new host for each case gives an empty memo and a resolver without the callback of the case
    // before.
    TDocHost host;
    host.Frame->LoadDocumentation(method);
    const QString typeName = QString::fromLatin1(c.TypeName);
    host.Frame->MacroResolver()->SetOnResolveMacro([&](const QString& Name, QString& Value) {
      // Stands in for the entity editor that knows the method. Names are looked up in lower case,
      // so the spelling in the template does not matter, and an unknown name returns false with
      // Value untouched.
      const QMap<QString, QString> entity{{QStringLiteral("classname"), QStringLiteral("TFoo")},
                                          {QStringLiteral("membername"), QStringLiteral("Bar")},
                                          {QStringLiteral("typename"), typeName},
                                          {QStringLiteral("parameters"), QStringLiteral("X: Integer")}};
      if (!entity.contains(Name.toLower())) return false;
      Value = entity.value(Name.toLower());
      return true;
    });
    host.Dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.Dialog));
    host.Frame->DefaultTemplateAction()->trigger();
    EXPECT_EQ(MemoLines(host.Frame->DocMemo()), c.Memo);
    // Inserted template text counts as an edit, in contrast to loaded text.
    EXPECT_TRUE(host.Frame->DocMemo()->document()->isModified());
  }
}

TEST_F(KyxDocFrameTest, ParameterListAppliesItsTemplateAndACancelledMenuLeavesTheMemo) {
  TMethodItem* method = MethodBelow({});
  TDocHost host;
  host.Frame->LoadDocumentation(method);
  host.Frame->MacroResolver()->SetOnResolveMacro([](const QString& Name, QString& Value) {
    if (Name.compare(QStringLiteral("parameters"), Qt::CaseInsensitive) != 0) return false;
    // Two parameters share one type here, and the template must still write a line of its own for
    // each, both with "(string)".
    Value = QStringLiteral("A, B: string");
    return true;
  });
  host.Dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.Dialog));
  host.Frame->ParamListAction()->trigger();
  EXPECT_EQ(MemoLines(host.Frame->DocMemo()),
            (QStringList{"<param name=\"A\"> (string) </param>", "<param name=\"B\"> (string) </param>", ""}));
  const QString before = host.Frame->DocMemo()->toPlainText();
  // The empty choice answers the coming menu as cancelled. It has to be queued before
  // ShowTemplateMenu, which waits for the answer.
  Answerer().ChooseMenu({});
  host.Frame->ShowTemplateMenu(false);
  EXPECT_EQ(host.Frame->DocMemo()->toPlainText(), before);
}

TEST_F(KyxDocFrameTest, TheActionsCarryTheirCaptionsAndShortcutsInTheMenuOrder) {
  TDocHost host;
  QStringList items;
  for (QAction* action : host.Frame->PopupMenu()->actions()) {
    if (action->isSeparator()) {
      items << QStringLiteral("-");
      continue;
    }
    // The shortcut follows after a blank only where there is one, as in "Tools Ctrl+Shift+A".
    // toString uses the portable format by default, so the result does not depend on the system's
    // language.
    items << action->text() + (action->shortcut().isEmpty() ? QString() : QStringLiteral(" ") + action->shortcut().toString());
  }
  EXPECT_EQ(items, (QStringList{"Default template", "Parameter List", "Tools Ctrl+Shift+A", "-", "Check Spelling", "-",
                                "Cut Ctrl+X", "Copy Ctrl+C", "Paste Ctrl+V", "Select all Ctrl+A", "Undo Ctrl+Z", "-",
                                "Spelling Options..."}));
  for (TAction* action : {host.Frame->DefaultTemplateAction(), host.Frame->CutAction(), host.Frame->UndoAction()})
    EXPECT_EQ(action->Hint(), action->Caption());
  QStringList buttons;
  // Buttons are compared by object name, separators included, which pins their order on the bar
  // and the names other code can find them by.
  for (int i = 0; i < host.Frame->ToolBar()->ButtonCount(); ++i) buttons << host.Frame->ToolBar()->Buttons(i)->objectName();
  EXPECT_EQ(buttons, (QStringList{"DefaultTemplateBtn", "ParamListBtn", "ToolsBtn", "Separator1", "SpellCheckBtn"}));
  EXPECT_EQ(host.Frame->ToolsBtn()->toolTip(), QStringLiteral("Surround with Template"));
}

TEST_F(KyxDocFrameTest, CutCopyPasteAndUndoFollowTheFocusedMemo) {
  TMethodItem* method = MethodBelow(DocumentedProlog);
  TDocHost host;
  host.Frame->LoadDocumentation(method);
  host.Dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.Dialog));
  // Focus checks depend on an active window; being exposed is not enough for the memo or the edit
  // to receive the focus.
  host.Dialog.activateWindow();
  struct TState {
    bool Cut, Copy, Paste, Undo;
  };
  const auto state = [&] {
    // The states are refreshed by hand, so the test does not depend on when the application would
    // next update its actions.
    host.Frame->UpdateActions();
    return TState{host.Frame->CutAction()->Enabled(), host.Frame->CopyAction()->Enabled(),
                  host.Frame->PasteAction()->Enabled(), host.Frame->UndoAction()->Enabled()};
  };
  // The step's name goes into the trace, because the same four checks run for each stage and a
  // failure would not tell which one it was.
  const auto expect = [&](const char* Step, TState Expected) {
    SCOPED_TRACE(Step);
    const TState s = state();
    EXPECT_EQ(s.Cut, Expected.Cut);
    EXPECT_EQ(s.Copy, Expected.Copy);
    EXPECT_EQ(s.Paste, Expected.Paste);
    EXPECT_EQ(s.Undo, Expected.Undo);
  };
  host.Frame->OneLinerEdit()->setFocus();
  // Delivers pending activation and focus events before the states are read.
  QApplication::processEvents();
  // All four actions serve the memo. With the one-liner focused they are disabled, which leaves
  // the usual keys to the line edit itself.
  expect("one-liner focused", {false, false, false, false});
  host.Frame->DocMemo()->setFocus();
  QApplication::processEvents();
  // Paste needs just the focus, cut and copy also a selection. Undo is off because loading left no
  // undo step.
  expect("memo focused, loaded", {false, false, true, false});
  host.Frame->SelectAllAction()->trigger();
  expect("memo with a selection", {true, true, true, false});
  host.Frame->CutAction()->trigger();
  EXPECT_TRUE(host.Frame->DocMemo()->toPlainText().isEmpty());
  // The cut removed the selection along with the text, so cut and copy are off again, and the cut
  // itself is now the step that can be undone.
  expect("after the cut", {false, false, true, true});
  host.Frame->UndoAction()->trigger();
  EXPECT_EQ(host.Frame->DocMemo()->toPlainText(), QStringLiteral("Draws the shape on the canvas given."));
  // Ctrl+Alt+1 moves to the one-liner.
  QTest::keyClick(host.Frame->DocMemo(), Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
  // The shortcut is sent to the memo, so this also shows that the memo does not swallow the keys.
  EXPECT_TRUE(host.Frame->OneLinerEdit()->hasFocus());
  expect("one-liner again", {false, false, false, false});
}

TEST_F(KyxDocFrameTest, TheDocumentationOptionsGiveMemoAndEditTheirFontAndWrapping) {
  TKyxDocumentationOptions* options = KyxDocOptions();
  // The options are shared by the whole process. Their values are kept here and written back at
  // the end; the checks between are all EXPECT, so a failed one cannot skip the restoring.
  const bool defaultFont = options->DefaultFont();
  const QString fontName = options->FontName();
  const int fontSize = options->FontSize();
  const bool wordWrap = options->WordWrap();
  QWidget parent;
  // The parent's font is what the controls fall back to, and it differs from the option fonts in
  // family and size, so each source can be told from the other.
  QFont parentFont(QStringLiteral("DejaVu Sans"), 9);
  parent.setFont(parentFont);
  QTextEdit memo(&parent);
  QLineEdit edit(&parent);
  struct TCase {
    const char* Name;
    bool DefaultFont;
    const char* FontName;
    int FontSize;
    bool WordWrap;
    const char* ExpectedFamily;
    int ExpectedSize;
  };
  // An empty font name keeps the family and changes the size alone: DejaVu Sans at 12. With
  // DefaultFont set, both name and size are ignored, so DejaVu Serif 14 still gives DejaVu Sans 9.
  const TCase cases[] = {{"own font, no wrap", false, "DejaVu Serif", 14, false, "DejaVu Serif", 14},
                         {"size only, wrap", false, "", 12, true, "DejaVu Sans", 12},
                         {"the parent's font", true, "DejaVu Serif", 14, true, "DejaVu Sans", 9}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Undoes the font of the case before; otherwise the second case would keep DejaVu Serif as its
    // family.
    memo.setFont(parentFont);
    edit.setFont(parentFont);
    options->SetDefaultFont(c.DefaultFont);
    options->SetFontName(QString::fromLatin1(c.FontName));
    options->SetFontSize(c.FontSize);
    options->SetWordWrap(c.WordWrap);
    memo.setPlainText(QStringLiteral("selected text"));
    // Selects everything so that the check below can show that applying the settings leaves no
    // selection behind.
    memo.selectAll();
    ApplyDocSettings(&memo);
    ApplyDocSettings(&edit);
    EXPECT_FALSE(memo.textCursor().hasSelection());
    EXPECT_EQ(memo.font().family(), QString::fromLatin1(c.ExpectedFamily));
    EXPECT_EQ(memo.font().pointSize(), c.ExpectedSize);
    // The text is laid out with the document's own default font, so it is checked apart from the
    // widget's font.
    EXPECT_EQ(memo.document()->defaultFont().pointSize(), c.ExpectedSize);
    EXPECT_EQ(edit.font().family(), QString::fromLatin1(c.ExpectedFamily));
    EXPECT_EQ(edit.font().pointSize(), c.ExpectedSize);
    // Wrapping to the widget's width leaves nothing to scroll sideways, so the horizontal bar is
    // off then and appears as needed without wrapping.
    EXPECT_EQ(memo.lineWrapMode(), c.WordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    EXPECT_EQ(memo.horizontalScrollBarPolicy(), c.WordWrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  }
  options->SetDefaultFont(defaultFont);
  options->SetFontName(fontName);
  options->SetFontSize(fontSize);
  options->SetWordWrap(wordWrap);
}

// Fixture for the spelling tests. It is not based on KyxDocFrameTest, so there is no MethodBelow
// here and the tests put their text straight into the frame.
class KyxDocFrameSpellTest : public SpellCheckerTest {
protected:
  void SetUp() override {
    SpellCheckerTest::SetUp();
    // The word list engine is chosen before the checker is created, so the checker starts with it
    // and the words reported as wrong do not depend on installed dictionaries.
    UseWordListEngine();
    Checker = TKvCustomSpellChecker::Create<TKvCustomSpellChecker>();
  }
};

TEST_F(KyxDocFrameSpellTest, CheckSpellingChecksTheOneLinerAndThenTheMemoInOneRun) {
  TDocHost host;
  host.Frame->SetOneLiner(QStringLiteral("Helo fox"));
  host.Frame->DocMemo()->setPlainText(QStringLiteral("The quik fox"));
  host.Dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.Dialog));
  EXPECT_TRUE(Spell().HasControl(host.Frame->DocMemo()));
  TMessageRecorder<TInfoDialogMessage> infos;
  QStringList words;
  // Each callback handles one stop of the dialog at a misspelled word, so two wrong words need two
  // callbacks. Ignore leaves the text as it is and lets the check go on.
  DriveCheck([&] { host.Frame->SpellCheckAction()->trigger(); },
             {[&](TKvSpellCheckDialog* Dialog) {
                words << Dialog->Word();
                QTest::mouseClick(Dialog->Button(caIgnore), Qt::LeftButton);
              },
              [&](TKvSpellCheckDialog* Dialog) {
                words << Dialog->Word();
                QTest::mouseClick(Dialog->Button(caIgnore), Qt::LeftButton);
              }});
  EXPECT_EQ(words, (QStringList{"Helo", "quik"}));
  // A single closing message shows that edit and memo were one run; two separate checks would have
  // reported twice.
  EXPECT_EQ(infos.Texts(), QStringList{QStringLiteral("The spelling check is complete.")});
  EXPECT_FALSE(Spell().IsChecking());
}

TEST_F(KyxDocFrameSpellTest, ClosingTheHostWindowWhileACheckWaitsStopsTheCheck) {
  TDocHost host;
  // Two misspellings are needed: after the stop at "quik" the check still has "wrld" ahead of it
  // when the window closes.
  host.Frame->DocMemo()->setPlainText(QStringLiteral("The quik fox and wrld"));
  host.Dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.Dialog));
  EXPECT_EQ(host.Frame->OwnerForm(), &host.Dialog);
  // The live check has to be running at this point, or finding it stopped at the end would prove
  // nothing.
  EXPECT_TRUE(host.Frame->IdleCheckRunning());
  TMessageRecorder<TInfoDialogMessage> infos;
  DriveCheck([&] { host.Frame->CheckSpelling(); },
             {[&](TKvSpellCheckDialog* Dialog) {
                EXPECT_EQ(Dialog->Word(), QStringLiteral("quik"));
                // Closes the host from inside the spelling dialog, while CheckSpelling has not yet
                // returned. No second callback is given, so a stop at "wrld" would find no
                // handler.
                host.Dialog.reject();
              }});
  // The second misspelling was never reached: the check ended with the window.
  EXPECT_FALSE(Spell().IsChecking());
  // A check that is broken off must not claim to be complete, so no message is expected.
  EXPECT_TRUE(infos.Texts().isEmpty());
  EXPECT_FALSE(host.Frame->IdleCheckRunning());
  EXPECT_EQ(host.Frame->DocMemo()->toPlainText(), QStringLiteral("The quik fox and wrld"));
}

}  // namespace
}  // namespace kyx::test
