// Add Method and Extract Method through the real "Edit Method" dialog: the command opens the
// dialog on its working copy, the case types into it as a user would, and the unit's text after
// OK is compared with the expected text.
#include "Controls/KindBtns.h"
#include "Controls/RichEditEx.h"
#include "Editing/JarnexEditors.h"
#include "Editing/ModuleEditors.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "IDEExplorer/Editors/DlgPresetStores.h"
#include "IDEExplorer/Editors/Kyx.EditorDoc.Frame.h"
#include "IDEExplorer/Editors/Kyx.MethodEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.MethodEditor.Frame.h"
#include "WizardForms/KyxDocFrames.h"
#include "WizardForms/KyxRefFrm.h"
#include "Wizards/KyxDocHandlers.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace kyx::test {
namespace methodgolden {

// Runs the method dialog inside whole editing commands and checks the resulting unit text.
// DialogCase supplies the part that finds the open form, hands it to the test's callback and
// clicks OK, while the test supplies the command that places the cursor or selection. Golden cases
// compare with expected text; the real-unit test instead swaps the dialog into the editor factory
// with TRealMethodDialog and inspects the line difference from InsertedLines. Shown counts the
// forms the golden cases opened, so a case cannot pass without its dialog.
const QString Sections = QStringLiteral("members/class_sections.pas");
const QString ExtractFixture = QStringLiteral("extract/extract.pas");

class MethodDialogGolden : public PascalEditorTest {
protected:
  // The base fixture has to stand before the editors and documentation frames are added to it.
  void SetUp() override {
    PascalEditorTest::SetUp();
    InitializeJarnexEditors();
    InitializeEntityEditors();
    InitializeEntityDocFrames();
    InitializeKyxRefFrm();
    // A presets file left by an earlier run would change what the Presets menu offers, so it is
    // removed both before and after a test.
    QFile::remove(TDialogPresetStore::PresetsFileName());
  }
  // The order matters: handlers, editors and frames go before the base fixture, while the Jarnex
  // editors are finalized only after it.
  void TearDown() override {
    FinalizeKyxDocHandlers();
    FinalizeEntityEditors();
    FinalizeKyxRefFrm();
    FinalizeEntityDocFrames();
    PascalEditorTest::TearDown();
    FinalizeJarnexEditors();
    QFile::remove(TDialogPresetStore::PresetsFileName());
  }

  // A case whose command runs with the real dialog, driven by Drive before OK.
  TGoldenCase DialogCase(const QString& Name, std::function<void(TMethodEditorForm*)> Drive) {
    TGoldenCase golden;
    golden.Name = Name;
    golden.RealEditor = EditorClassOf<TMethodEditor>();
    // The callback is stored in the case and runs later, so Drive is captured by value.
    golden.RunCommand = [this, Drive](const std::function<void()>& Command) {
      RunModal(Command, [this, Drive](QWidget* Dialog) {
        auto* form = dynamic_cast<TMethodEditorForm*>(Dialog);
        // A dialog of another type ends the callback here, before it is counted or its OK is
        // clicked.
        ASSERT_NE(form, nullptr);
        ++Shown;
        Drive(form);
        // A failed ASSERT inside Drive returns from Drive only, so OK is still clicked and the
        // modal run can end.
        form->OKBtn()->click();
      });
    };
    return golden;
  }
  static void AddMethodAt(TTextModuleLink& L, const QString& Text) {
    // Finds the first line that contains Text and puts the cursor at the match, both counted from
    // zero: "    procedure Alpha;" gives column 4. Without a match the cursor stays where it was
    // and the command still runs.
    const QStringList lines = L.Buffer()->ToStringList();
    for (int i = 0; i < lines.size(); ++i)
      if (const qsizetype column = lines[i].indexOf(Text); column >= 0) {
        L.EditorInterface()->SetCursor(i, static_cast<int>(column));
        break;
      }
    L.Editor()->AddMemberAtCurLine(ckMethod);
  }

  // Raised once for each method form that DialogCase drives; the tests compare it with the number
  // of runs they started.
  int Shown = 0;
};

TEST_F(MethodDialogGolden, AddMethodWritesTheMethodTyped) {
  TGoldenCase golden = DialogCase(QStringLiteral("beta"), [](TMethodEditorForm* Form) {
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Add TFoo method"));
    QLineEdit* name = Form->MethodFrame()->NameEdit();
    // The name box may already hold a proposed name; selecting it all makes the typed keys replace
    // it instead of adding to it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Beta"));
  });
  golden.Command = [](TTextModuleLink& L) { AddMethodAt(L, QStringLiteral("procedure Alpha;")); };
  EXPECT_TRUE(RunGolden(Sections, golden));
  EXPECT_EQ(Shown, 1);
}

TEST_F(MethodDialogGolden, ALineOnTheDocumentationTabBecomesTheMethodsComment) {
  TGoldenCase golden = DialogCase(QStringLiteral("beta_documented"), [](TMethodEditorForm* Form) {
    QLineEdit* name = Form->MethodFrame()->NameEdit();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Beta"));
    // The cast yields null if the form has no documentation page, and the assertion stops the
    // callback before the page is used.
    auto* page = dynamic_cast<TEntityDocFrame*>(Form->ExistingDocFrame());
    ASSERT_NE(page, nullptr);
    Form->SetSelectedTabIndex(1);
    TKyxDocFrame* frame = page->DocFrame();
    // The memo gets the focus after its tab is in front, as a user would have it before typing.
    frame->DocMemo()->setFocus();
    QTest::keyClicks(frame->DocMemo(), QStringLiteral("Runs the second step."));
    SaveScreenshot(Form, QStringLiteral("TMethodEditorForm-documentation"));
  });
  golden.Command = [](TTextModuleLink& L) {
    // The run resets the engine's hooks: the documentation parser joins them here.
    InitializeKyxDocHandlers();
    AddMethodAt(L, QStringLiteral("procedure Alpha;"));
  };
  EXPECT_TRUE(RunGolden(Sections, golden));
  EXPECT_EQ(Shown, 1);
}

TEST_F(MethodDialogGolden, TheDefaultPresetMakesAnEventHandler) {
  TGoldenCase golden = DialogCase(QStringLiteral("notify"), [](TMethodEditorForm* Form) {
    QLineEdit* name = Form->MethodFrame()->NameEdit();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Beta"));
    // Set by the timer while the menu is open and read once the button's click has returned.
    bool chosen = false;
    // The result is checked directly after click(), so the menu has to be worked while click() is
    // still running. A timer that polls every 10 ms does this from inside the menu's event loop.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&chosen, timer] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      // The menu may not be up at the first tick; the timer simply tries again at the next one.
      if (!menu) return;
      // Stopped before the menu is touched, so no further tick can act on it a second time.
      timer->stop();
      for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("TNotifyEvent handler")) {
          chosen = true;
          // Making the action active and pressing Return triggers it the way the keyboard does,
          // which also closes the menu.
          menu->setActiveAction(action);
          QTest::keyClick(menu, Qt::Key_Return);
          return;
        }
      // Reached when no entry has the expected text. Closing the menu lets click() return, and
      // chosen stays false for the check below.
      menu->close();
    });
    timer->start();
    Form->PresetsBtn()->click();
    // The timer's lambda refers to the local variable chosen, so the timer must not outlive this
    // callback.
    delete timer;
    EXPECT_TRUE(chosen);
    EXPECT_EQ(Form->MethodFrame()->Parameters(), QStringLiteral("Sender: TObject"));
  });
  // TObject needs no unit in the uses clause; the fixture links no module cache to look it up in.
  golden.Options = [](TModuleEditorOptions& Options) { Options.SetAutoCompleteUsedUnits(false); };
  golden.Command = [](TTextModuleLink& L) { AddMethodAt(L, QStringLiteral("procedure Alpha;")); };
  EXPECT_TRUE(RunGolden(Sections, golden));
  EXPECT_EQ(Shown, 1);
}

// The selections of the scripted extract cases, with the extract mode chosen in the dialog.
TEST_F(MethodDialogGolden, ExtractMethodTreatsTheOldCodeAsTheComboSays) {
  struct TCase {
    const char* Name;
    TExtractMethodMode Mode;
    const char* Select;
  };
  // A null Select means that the command sets no selection of its own; the other three select the
  // same statement and differ only in the mode.
  for (const TCase& c : {TCase{"remove", exmRemove, nullptr}, TCase{"leave", exmLeave, "T := A * 2;"},
                         TCase{"comment", exmComment, "T := A * 2;"}, TCase{"todo", exmTODOComment, "T := A * 2;"}}) {
    SCOPED_TRACE(c.Name);
    const TExtractMethodMode mode = c.Mode;
    TGoldenCase golden = DialogCase(QString::fromLatin1(c.Name), [mode](TMethodEditorForm* Form) {
      EXPECT_EQ(Form->windowTitle(), QStringLiteral("Extract TFoo method"));
      QComboBox* combo = Form->MethodFrame()->ExtractMethodCombo();
      EXPECT_FALSE(combo->isHidden());
      // The mode is used directly as the combo's index, so the entries must stand in the order of
      // the enumeration's values.
      combo->setCurrentIndex(mode);
    });
    // The option names another mode: the dialog's choice is what counts.
    golden.Options = [mode](TModuleEditorOptions& Options) {
      // For exmRemove the option says exmLeave, and for the other three modes it says exmRemove,
      // so option and dialog never agree.
      Options.SetExtractMethodMode(mode == exmRemove ? exmLeave : exmRemove);
    };
    // A QString copy goes into the command, with the empty string standing for no selection.
    const QString select = c.Select ? QString::fromLatin1(c.Select) : QString();
    golden.Command = [select](TTextModuleLink& L) {
      if (!select.isEmpty()) {
        const QStringList lines = L.Buffer()->ToStringList();
        for (int i = 0; i < lines.size(); ++i)
          if (const qsizetype start = lines[i].indexOf(select); start >= 0) {
            TRect r;
            // The selection lies on one line, with Right one past its last character. "T := A *
            // 2;" has 11 characters, so a match at column 4 gives Left 4 and Right 15.
            r.Left = static_cast<int>(start);
            r.Top = i;
            r.Right = static_cast<int>(start + select.size());
            r.Bottom = i;
            L.EditorInterface()->SetSelRect(r);
            break;
          }
      }
      RefactoringModuleEditor(L.Editor())->ExtractMethod();
    };
    EXPECT_TRUE(RunGolden(ExtractFixture, golden));
  }
  // One fixture object serves all four rounds, so the count adds up across the loop.
  EXPECT_EQ(Shown, 4);
}

// --- real units --------------------------------------------------------------------------------

// The lines of After that are not part of Before, which must be kept in order in After; a line
// of Before missing from After is reported as "-<line>".
QStringList InsertedLines(const QStringList& Before, const QStringList& After) {
  // Walks After once while b points at the next line of Before still to be found. Before "a, c"
  // and After "a, b, c" give "b". A lost line stops b for good: "a, b, c" against "a, c" gives "c,
  // -b, -c", so one loss also reports the lines behind it.
  QStringList inserted;
  int b = 0;
  for (const QString& line : After) {
    if (b < Before.size() && line == Before[b])
      ++b;
    else
      inserted << line;
  }
  // What b has not reached by the end of After was not found in order.
  for (; b < Before.size(); ++b) inserted << QStringLiteral("-") + Before[b];
  return inserted;
}

// The real dialog in place of the scripted editor of its number while it lives.
class TRealMethodDialog {
public:
  TRealMethodDialog() {
    int index = 0;
    // The scripted editor is kept so that the destructor can put it back. It is unregistered
    // before the real one goes in, since both serve the same number.
    FScripted = EditorFactory->GetEditor(etMethodItem, index);
    if (FScripted) EditorFactory->UnregisterEditor(FScripted);
    EditorFactory->RegisterEditor(EditorClassOf<TMethodEditor>());
  }
  // Running in a destructor, the exchange is undone even when a failed assertion leaves the loop
  // body early.
  ~TRealMethodDialog() {
    EditorFactory->UnregisterEditor(EditorClassOf<TMethodEditor>());
    if (FScripted) EditorFactory->RegisterEditor(FScripted);
  }
  // A copy would undo the registration a second time.
  TRealMethodDialog(const TRealMethodDialog&) = delete;
  TRealMethodDialog& operator=(const TRealMethodDialog&) = delete;

private:
  // Null if no editor was registered for the number, in which case the destructor restores none.
  TKvEditorClass FScripted = nullptr;
};

QStringList RealUnitLines(const QString& FileName) {
  QFile file(FileName);
  // An unreadable file gives an empty list, which the test takes as a unit that is not installed.
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Latin-1 maps each byte to one character, so no byte of the source can fail to decode.
  QString text = QString::fromLatin1(file.readAll());
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList lines = text.split(u'\n');
  // A text that ends in a newline splits into one extra empty string: "a\nb\n" gives "a", "b" and
  // "". Just that one is dropped, so real blank lines at the end are kept.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// Add Method through the dialog into classes of a Free Pascal and a Lazarus unit ({$mode},
// {$ifdef} blocks, method bodies in include files): the unit only gains the new method's lines.
TEST_F(MethodDialogGolden, RealUnitsOnlyGainTheNewMethod) {
  struct TCase {
    const char* File;
    const char* ClassHeading;
    const char* Class;
  };
  const TCase cases[] = {
      {"/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/custapp.pp", "TCustomApplication = Class(TComponent)",
       "TCustomApplication"},
      {"/usr/lib/lazarus/2.2.6/lcl/extctrls.pp", "TShape = class(TGraphicControl)", "TShape"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    const QStringList original = RealUnitLines(QString::fromLatin1(c.File));
    // The skip returns from the whole test, so when one unit is absent the units after it are not
    // tried either.
    if (original.isEmpty()) GTEST_SKIP() << "no " << c.File;
    TTextModuleLink& link = LinkText(original, QFileInfo(QString::fromLatin1(c.File)).fileName());
    // The heading is escaped because its parentheses would otherwise form a group. Leading blanks
    // are allowed, and a missing heading gives -1, which the next assertion catches.
    const int heading = int(original.indexOf(QRegularExpression(QStringLiteral("^\\s*") +
                                                                 QRegularExpression::escape(QString::fromLatin1(c.ClassHeading)))));
    ASSERT_GE(heading, 0);
    link.Editor()->Options()->SetAutoCompleteUsedUnits(false);
    // One line below the heading is inside the class, which is how the command knows where the
    // method belongs.
    link.EditorInterface()->SetCursor(heading + 1, 4);
    // Lives for one round of the loop, so the scripted editor is back before the next unit is
    // linked.
    const TRealMethodDialog real;
    QString caption;
    ASSERT_TRUE(RunModal([&] { link.Editor()->AddMemberAtCurLine(ckMethod); },
                         [&](QWidget* Dialog) {
                           auto* form = dynamic_cast<TMethodEditorForm*>(Dialog);
                           ASSERT_NE(form, nullptr);
                           // Copied out of the callback, so that the title can be checked after
                           // the dialog has closed.
                           caption = form->windowTitle();
                           form->MethodFrame()->NameEdit()->setText(QStringLiteral("KyxProbe"));
                           form->OKBtn()->click();
                         }));
    EXPECT_EQ(caption, QStringLiteral("Add %1 method").arg(QString::fromLatin1(c.Class)));
    const QStringList inserted = InsertedLines(original, link.Buffer()->ToStringList());
    // The declaration is expected inside the class with four blanks of indentation, and the body
    // below under its qualified name.
    EXPECT_TRUE(inserted.contains(QStringLiteral("    procedure KyxProbe;"))) << inserted.join(u'|').toStdString();
    EXPECT_TRUE(inserted.contains(QStringLiteral("procedure %1.KyxProbe;").arg(QString::fromLatin1(c.Class))))
        << inserted.join(u'|').toStdString();
    // The minus sign is the mark InsertedLines gives to a lost line. A line that was merely
    // reformatted also shows up here, as its old form is no longer found.
    for (const QString& line : inserted) EXPECT_FALSE(line.startsWith(u'-')) << "lost: " << line.toStdString();
    // Leaves room for the declaration, the body and blank lines around them, but fails if the
    // command writes much more than one method.
    EXPECT_LE(inserted.size(), 8) << inserted.join(u'|').toStdString();
  }
}

}  // namespace methodgolden
}  // namespace kyx::test
