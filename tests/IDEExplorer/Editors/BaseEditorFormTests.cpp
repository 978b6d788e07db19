// The entity editor shell through the editor factory: a refused OK writes nothing and keeps
// the dialog open, the cached form comes back the same at the same place on its first tab,
// Cancel writes nothing, wrong classes and missing objects show nothing, the tab keys, the
// creational tab, the size fitting and the screenshots.
#include "EditorTestForms.h"

#include "Controls/IDEThemingServices.h"
#include "Controls/KindBtns.h"
#include "Editing/TextHost/Scripting.h"
#include "World/FormStates.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <memory>

namespace kyx::test {
namespace {

// Runs a test entity through the real factory, form and registry, with test pages standing for the
// documentation and creational frames. Most tests go through EditEntity, a full modal run; those
// that need the form open without one use Shown or take the cached instance themselves.
class BaseEditorForm : public ::testing::Test {
protected:
  // The editors are initialized before the test editor is registered with their factory. The two
  // frame factories are global, and their setters return what they replace, for TearDown.
  void SetUp() override {
    InitializeEditable();
    InitializeEntityEditors();
    EditorFactory->RegisterEditor(EditorClassOf<TTestEntityEditor>());
    FPreviousDoc = SetEditorDocFrameFactory([](QWidget* Parent) { return TBaseFrame::Create<TTestDocFrame>(Parent); });
    FPreviousCreational =
        SetEditorCreationalFrameFactory([](QWidget* Parent) { return TBaseFrame::Create<TTestCreationalFrame>(Parent); });
    // Takes the messages the code under test would show, so a refusal does not stop the test on a
    // message box, and keeps them for Errors to read.
    FAnswerer = std::make_unique<TScriptedAnswerer>();
    // A static value that the size test changes, so each test starts again from the same page
    // size.
    TTestEditorPage::DesignSize = QSize(420, 260);
  }
  void TearDown() override {
    FAnswerer.reset();
    // Frees the cached forms while the test factories and the registration are still in place.
    // Only then are those taken back.
    FinalizeEntityEditors();
    SetEditorDocFrameFactory(FPreviousDoc);
    SetEditorCreationalFrameFactory(FPreviousCreational);
    EditorFactory->UnregisterEditor(EditorClassOf<TTestEntityEditor>());
    FinalizeEditable();
    // Forgets the stored bounds, so a form of the next test does not open where this one left its
    // own.
    FinalizeFormStateStore();
    // Hidden top-level widgets are tolerated; only a window still on screen counts as left behind.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() || VisibleTopLevels() == 0) << "a window was left open";
  }

  static int VisibleTopLevels() {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) ++count;
    return count;
  }

  // Edits Entity through TEditable::Edit; Drive works the dialog and closes it.
  bool EditEntity(TEditable& Entity, const std::function<void(TTestEditorForm*)>& Drive, const QString& Screenshot = {}) {
    bool result = false;
    // Edit blocks until the dialog closes, so the work on the dialog is passed in as a second
    // function that runs while it is open. The value of Edit is carried out through result: true
    // after OK, false after Cancel.
    const bool shown = RunModal([&] { result = Entity.Edit(); },
                                [&](QWidget* Dialog) {
                                  auto* form = qobject_cast<TTestEditorForm*>(Dialog);
                                  // Inside a lambda a failed ASSERT leaves only the lambda, so
                                  // with the wrong form class Drive is skipped and the test goes
                                  // on to its remaining checks.
                                  ASSERT_NE(form, nullptr);
                                  Drive(form);
                                },
                                Screenshot);
    EXPECT_TRUE(shown);
    return result;
  }

  // The cached form loaded with Entity and shown without a modal run.
  TTestEditorForm* Shown(TTestEntity& Entity) {
    // The form gets a plain pointer to the caller's entity, and no modal run clears it afterwards.
    // The caller has to hide the form and call SetCodeItem(nullptr) before the entity goes out of
    // scope.
    TTestEditorForm* form = TEditorInstance<TTestEditorForm>::GetInstance();
    form->SetCodeItem(&Entity);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    QApplication::processEvents();
    return form;
  }

  // Messages are never cleared between steps, so the count adds up over a test: one refusal gives
  // 1, the next gives 2.
  QStringList Errors() const {
    QStringList errors;
    for (const QString& m : FAnswerer->Messages())
      if (m.startsWith(QStringLiteral("Error: "))) errors << m;
    return errors;
  }

  std::unique_ptr<TScriptedAnswerer> FAnswerer;

private:
  TEditorDocFrameFactory FPreviousDoc;
  TEditorCreationalFrameFactory FPreviousCreational;
};

TEST_F(BaseEditorForm, ARefusedOkKeepsTheDialogOpenAndWritesNothing) {
  TTestEntity entity;
  entity.Name = QStringLiteral("Old");
  const bool ok = EditEntity(
      entity,
      [&](TTestEditorForm* Form) {
        // Once the form has fitted itself to its page.
        QTest::qWait(20);
        SaveScreenshot(Form, QStringLiteral("TBaseEditorForm-page"));
        EXPECT_EQ(Form->windowTitle(), "Test Entity");
        EXPECT_EQ(Form->TabCaption(0), "Entity");
        EXPECT_EQ(Form->Page()->NameEdit->text(), "Old");
        // Spaces only, so the name counts as missing once it is trimmed. The trimmed text stays in
        // the edit, which is why it is empty after the refusal.
        Form->Page()->NameEdit->setText(QStringLiteral("   "));
        Form->OKBtn()->click();
        EXPECT_TRUE(Form->isVisible()) << "a refused OK keeps the dialog open";
        EXPECT_EQ(Errors(), QStringList{QStringLiteral("Error: ") + QString::fromLatin1(STestNameRequired)});
        EXPECT_EQ(entity.Name, "Old") << "nothing written";
        EXPECT_EQ(Form->Page()->NameEdit->text(), "") << "the page as Validate left it";
        // The refused click must leave no result behind, since a result is what ends a modal run.
        EXPECT_EQ(Form->ModalResult(), mrNone);
        // Ctrl+Enter is OK too, and is refused the same way.
        QTest::keyClick(Form->Page()->NameEdit, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_TRUE(Form->isVisible());
        EXPECT_EQ(Errors().size(), 2);
        // The edit is empty after the refusals, so the typed letters are the whole name and the
        // next OK is accepted.
        QTest::keyClicks(Form->Page()->NameEdit, QStringLiteral("FNew"));
        Form->OKBtn()->click();
        EXPECT_FALSE(Form->isVisible());
      });
  EXPECT_TRUE(ok);
  EXPECT_EQ(entity.Name, "FNew");
  EXPECT_EQ(Errors().size(), 2) << "each refusal reported once";
}

TEST_F(BaseEditorForm, AnAbortingValidateKeepsTheDialogOpenSilently) {
  TTestEntity entity;
  entity.Name = QStringLiteral("Kept");
  const bool ok = EditEntity(entity, [&](TTestEditorForm* Form) {
    // A question mark makes the test page's validation abort instead of reporting an error.
    Form->Page()->NameEdit->setText(QStringLiteral("?"));
    Form->OKBtn()->click();
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Errors().isEmpty()) << "an abort shows nothing";
    // The dialog is still open after the abort, so the test has to close it itself to end the
    // modal run.
    Form->CancelBtn()->click();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(entity.Name, "Kept");
}

TEST_F(BaseEditorForm, ASecondRunIsTheSameDialogAtTheSamePlaceOnItsFirstTab) {
  TTestEntity first;
  first.Name = QStringLiteral("A");
  first.Documentation = QStringLiteral("First doc");
  TTestEditorForm* form1 = nullptr;
  TBaseEditorFrame* page1 = nullptr;
  QRect closedAt;
  EXPECT_TRUE(EditEntity(first, [&](TTestEditorForm* Form) {
    form1 = Form;
    page1 = Form->EditorFrame();
    // Bounds unlike the defaults, so that finding them again in the second run means something.
    Form->setGeometry(QRect(140, 120, 610, 430));
    // Leaves the first tab for the documentation, and closes from there later, so that the return
    // to tab 0 in the second run is a real change.
    Form->TabMain()->setCurrentIndex(1);
    EXPECT_EQ(Form->SelectedTabIndex(), 1);
    EXPECT_TRUE(Form->PnlDoc()->isVisible());
    EXPECT_FALSE(Form->PnlEditor()->isVisible());
    auto* doc = static_cast<TTestDocFrame*>(Form->DocFrame());
    EXPECT_EQ(doc->Memo->toPlainText(), "First doc");
    EXPECT_EQ(QApplication::focusWidget(), doc->Memo);
    QString value;
    ASSERT_TRUE(doc->OnResolveMacro);
    // The documentation frame's macros go through a callback to the page. The page knows the
    // member's name from its edit, but has no answer for the module's name and returns false.
    EXPECT_TRUE(doc->OnResolveMacro(QStringLiteral("MemberName"), value)) << "the page answers first";
    EXPECT_EQ(value, "A");
    EXPECT_FALSE(doc->OnResolveMacro(QStringLiteral("modulename"), value)) << "the rest falls to the page's own";
    doc->Memo->setPlainText(QStringLiteral("Edited doc"));
    // Read back from the form instead of reusing the rectangle above, since the window system may
    // adjust what was asked for.
    closedAt = Form->geometry();
    Form->OKBtn()->click();
  }));
  EXPECT_EQ(first.Documentation, "Edited doc") << "OK saves the documentation";
  ASSERT_NE(FormStateStore().FindState(QStringLiteral("TTestEditorForm")), nullptr) << "bounds stored at close";
  // The form is only hidden after OK and stays cached, so its counters can still be read here.
  EXPECT_EQ(form1->SaveStates, 1);
  // The form lets go of the entity when it closes, so the cached form holds no pointer to an
  // object that may be gone by its next use.
  EXPECT_EQ(form1->CodeItem(), nullptr);

  TTestEntity second;
  second.Name = QStringLiteral("B");
  EXPECT_TRUE(EditEntity(second, [&](TTestEditorForm* Form) {
    EXPECT_EQ(Form, form1) << "the same form";
    EXPECT_EQ(Form->EditorFrame(), page1) << "the same page";
    // The counters tell reuse from a rebuild: one page initialization and one restored state over
    // both runs, while the name shows that the new entity was loaded.
    EXPECT_EQ(Form->Page()->Initializations, 1);
    EXPECT_EQ(Form->LoadStates, 1) << "the dialog's state is restored once, at creation";
    EXPECT_EQ(Form->geometry(), closedAt);
    EXPECT_EQ(Form->SelectedTabIndex(), 0);
    // The form's own index and the tab bar's are checked separately, as they could drift apart.
    EXPECT_EQ(Form->TabMain()->currentIndex(), 0);
    EXPECT_TRUE(Form->PnlEditor()->isVisible());
    EXPECT_FALSE(Form->PnlDoc()->isVisible());
    EXPECT_EQ(Form->Page()->NameEdit->text(), "B");
    Form->OKBtn()->click();
  }));
}

TEST_F(BaseEditorForm, AFormFreedFromOutsideIsMadeAnewAtItsStoredPlace) {
  TTestEntity entity;
  entity.Name = QStringLiteral("A");
  QRect closedAt;
  EditEntity(entity, [&](TTestEditorForm* Form) {
    Form->setGeometry(QRect(160, 140, 590, 410));
    closedAt = Form->geometry();
    Form->CancelBtn()->click();
  });
  // A static count that runs on over the tests, so the check at the end compares with this value
  // plus one.
  const int made = TTestEditorForm::Constructions;
  // GetInstance hands back the form cached by the run above, and deleting it directly has to take
  // it out of the registry too. A stale entry would give the next run a dangling pointer.
  delete TEditorInstance<TTestEditorForm>::GetInstance();
  EXPECT_EQ(EditorFormRegistry().Count(), 0) << "the registry forgot it";
  EditEntity(entity, [&](TTestEditorForm* Form) {
    EXPECT_EQ(Form->Page()->Initializations, 1) << "a new page";
    // The new form never had these bounds itself, so they can only come from what the first one
    // stored when it was cancelled.
    EXPECT_EQ(Form->geometry(), closedAt) << "the bounds come from the store";
    Form->CancelBtn()->click();
  });
  EXPECT_EQ(TTestEditorForm::Constructions, made + 1);
  EXPECT_EQ(EditorFormRegistry().Count(), 1);
}

TEST_F(BaseEditorForm, CancelWritesNothingStoresTheBoundsAndClearsTheObject) {
  TTestEntity entity;
  entity.Name = QStringLiteral("Old");
  entity.Visibility = scPrivate;
  TTestEditorForm* form = nullptr;
  const bool ok = EditEntity(entity, [&](TTestEditorForm* Form) {
    form = Form;
    Form->Page()->NameEdit->setText(QStringLiteral("New"));
    // Changes a second field besides the name, so the test covers the visibility as well as the
    // text.
    Form->Page()->VisibilityBox->findChildren<QRadioButton*>().first()->click();
    Form->move(170, 150);
    Form->CancelBtn()->click();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(entity.Name, "Old");
  EXPECT_EQ(entity.Visibility, scPrivate);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->CodeItem(), nullptr);
  // The object was cleared once, and the bounds were stored once, although the dialog was
  // cancelled.
  EXPECT_EQ(form->Clears, 1);
  EXPECT_EQ(form->SaveStates, 1);
  EXPECT_EQ(form->ModalResult(), mrNone);
  const TFormState* state = FormStateStore().FindState(QStringLiteral("TTestEditorForm"));
  ASSERT_NE(state, nullptr);
  // The store keeps the position as floating-point numbers, hence the casts before comparing with
  // the point the form was moved to.
  EXPECT_EQ(QPoint(int(state->LeftF()), int(state->TopF())), QPoint(170, 150));
}

TEST_F(BaseEditorForm, EscapeCancelsFromTheEditAndFromThePage) {
  for (const bool fromEdit : {true, false}) {
    SCOPED_TRACE(fromEdit ? "focus in the name edit" : "focus on the page");
    TTestEntity entity;
    entity.Name = QStringLiteral("Old");
    const bool ok = EditEntity(entity, [&](TTestEditorForm* Form) {
      Form->Page()->NameEdit->setText(QStringLiteral("New"));
      // The cast gives both branches the common type QWidget*, which the conditional operator
      // needs for two unrelated widget classes.
      QWidget* target = fromEdit ? static_cast<QWidget*>(Form->Page()->NameEdit) : Form->Page();
      target->setFocus();
      QTest::keyClick(target, Qt::Key_Escape);
      // No button is clicked in this test, so the key alone has to end the modal run.
      EXPECT_FALSE(Form->isVisible());
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(entity.Name, "Old");
  }
}

TEST_F(BaseEditorForm, WrongClassesAndMissingObjectsShowNothing) {
  TOtherEntity other;
  // The class is checked before any form is built, which the empty registry below confirms.
  EXPECT_THROW(other.Edit(), EInvalidCast);
  EXPECT_EQ(EditorFormRegistry().Count(), 0) << "no form was made";
  EXPECT_EQ(VisibleTopLevels(), 0);

  TTestEditorForm* form = TEditorInstance<TTestEditorForm>::GetInstance();
  // Without an object Execute returns at once and never enters a modal loop; the form stays hidden
  // but remains cached.
  EXPECT_FALSE(form->Execute()) << "no object";
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(TEditorInstance<TTestEditorForm>::GetInstance(), form) << "cached";
}

TEST_F(BaseEditorForm, TheRegistryFreesItsFormsAndRefusesUseWhenStopped) {
  // A QPointer turns null when its object is deleted, so the test can ask about the form after the
  // shutdown without touching freed memory.
  QPointer<TTestEditorForm> form = TEditorInstance<TTestEditorForm>::GetInstance();
  FinalizeEntityEditors();
  EXPECT_TRUE(form.isNull()) << "the shutdown frees the cached forms";
  EXPECT_THROW(TEditorInstance<TTestEditorForm>::GetInstance(), EInvalidOperation);
  TTestEntity entity;
  EXPECT_THROW(entity.Edit(), EInvalidOperation) << "no dialog without the registry";
  // Started again because TearDown shuts the editors down once more.
  InitializeEntityEditors();
}

TEST_F(BaseEditorForm, TabKeysWrapAndObeyCanChangeTab) {
  TTestEntity entity;
  entity.WizardAvailable = true;
  TTestEditorForm* form = Shown(entity);
  // With the creational page available there are three tabs, 0 to 2, which the wrapping cases
  // count on: forward from 2 gives 0, back from 0 gives 2.
  ASSERT_EQ(form->LastTabIndex(), 2);
  QWidget* edit = form->Page()->NameEdit;
  struct Case {
    const char* Name;
    int From;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    bool Allowed;
    int To;
  };
  const Case cases[] = {
      {"Ctrl+Tab next", 0, Qt::Key_Tab, Qt::ControlModifier, true, 1},
      {"Ctrl+Tab wraps from the last", 2, Qt::Key_Tab, Qt::ControlModifier, true, 0},
      {"Ctrl+Shift+Tab wraps from the first", 0, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, true, 2},
      {"Ctrl+Shift+Backtab previous", 2, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, true, 1},
      {"Ctrl+Alt+Tab nothing", 1, Qt::Key_Tab, Qt::ControlModifier | Qt::AltModifier, true, 1},
      {"Ctrl+Tab refused", 0, Qt::Key_Tab, Qt::ControlModifier, false, 0},
      {"Ctrl+Shift+Tab refused", 1, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The starting tab is set while changes are allowed and the case's own answer is put in
    // afterwards, so only the key press can be refused.
    form->AllowTabChange = true;
    form->SetSelectedTabIndex(c.From);
    form->AllowTabChange = c.Allowed;
    // Changing the tab moves the focus, and the key goes to whatever has it now, as a real key
    // press would. The name edit stands in when nothing has the focus.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : edit;
    QTest::keyClick(target, c.Key, c.Modifiers);
    EXPECT_EQ(form->SelectedTabIndex(), c.To);
    EXPECT_EQ(form->TabMain()->currentIndex(), c.To);
  }
  // A click on a tab is refused the same way.
  form->AllowTabChange = true;
  form->SetSelectedTabIndex(0);
  form->AllowTabChange = false;
  // The tab bar changes its own index first, so a refusal also has to put the bar back to 0.
  form->TabMain()->setCurrentIndex(1);
  EXPECT_EQ(form->SelectedTabIndex(), 0);
  EXPECT_EQ(form->TabMain()->currentIndex(), 0);
  form->AllowTabChange = true;
  form->hide();
  // The form outlives this test's local entity, so the pointer is taken away here.
  form->SetCodeItem(nullptr);
}

TEST_F(BaseEditorForm, TheCreationalTabFollowsItsPageAndSavesOnOk) {
  TTestEntity without;
  without.Name = QStringLiteral("A");
  TTestEntity with;
  with.Name = QStringLiteral("B");
  with.WizardAvailable = true;
  EXPECT_TRUE(EditEntity(without, [](TTestEditorForm* Form) {
    EXPECT_EQ(Form->LastTabIndex(), 1) << "no creational tab";
    // An index past the last tab gives an empty caption.
    EXPECT_EQ(Form->TabCaption(2), "");
    Form->OKBtn()->click();
  }));
  EXPECT_EQ(without.WizardSaves, 1) << "the page exists, and OK saves its data";
  EXPECT_TRUE(EditEntity(
      with,
      [](TTestEditorForm* Form) {
        ASSERT_EQ(Form->LastTabIndex(), 2);
        EXPECT_EQ(Form->TabCaption(2), "Creational Wizard");
        EXPECT_EQ(Form->TabMain()->tabText(2), " Creational Wizard ");
        auto* wizard = static_cast<TTestCreationalFrame*>(Form->CreationalWizardFrame());
        // Loading the entity may already have called the frame. Clearing the list leaves exactly
        // the call made by switching to the tab.
        wizard->SignatureCalls.clear();
        Form->TabMain()->setCurrentIndex(2);
        EXPECT_EQ(wizard->SignatureCalls, QList<bool>{false});
        EXPECT_TRUE(Form->PnlCreate()->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), wizard->Combo);
        SaveScreenshot(Form, QStringLiteral("TBaseEditorForm-creational"));
        Form->OKBtn()->click();
      }));
  EXPECT_EQ(with.WizardSaves, 1);
  // Back to the first entity on the same cached form, which has just shown three tabs: the third
  // has to go again, and the selection has to start at 0.
  EXPECT_FALSE(EditEntity(without, [](TTestEditorForm* Form) {
    EXPECT_EQ(Form->LastTabIndex(), 1) << "gone again";
    EXPECT_EQ(Form->SelectedTabIndex(), 0);
    Form->CancelBtn()->click();
  }));
  EXPECT_EQ(without.WizardSaves, 1) << "Cancel saves nothing";
}

TEST_F(BaseEditorForm, WithoutTheDocumentationFactoryItsTabStaysHidden) {
  // Replaces the test factories from SetUp with empty ones before a form exists. TearDown puts
  // back what was there before SetUp, so nothing needs restoring here.
  SetEditorDocFrameFactory({});
  SetEditorCreationalFrameFactory({});
  TTestEntity entity;
  entity.Name = QStringLiteral("A");
  EXPECT_TRUE(EditEntity(entity, [](TTestEditorForm* Form) {
    EXPECT_EQ(Form->ExistingDocFrame(), nullptr);
    EXPECT_EQ(Form->ExistingCreationalWizardFrame(), nullptr);
    EXPECT_EQ(Form->LastTabIndex(), 0);
    QTest::keyClick(Form->Page()->NameEdit, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Form->SelectedTabIndex(), 0) << "one tab: nothing to change to";
    Form->OKBtn()->click();
  }));
}

TEST_F(BaseEditorForm, TheFormGrowsToItsPageAndShrinksOnlyWhenAskedTo) {
  struct Case {
    const char* Name;
    QSize Page;
    bool Always;
  };
  const Case cases[] = {
      {"a larger page grows the form", {700, 480}, false},
      {"a smaller page never shrinks it", {200, 120}, false},
      {"always: the form follows a small page", {300, 200}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every case needs a form built from scratch. The restart frees the cached one, and clearing
    // the state store keeps the bounds of the case before from replacing the design size.
    FinalizeEntityEditors();
    InitializeEntityEditors();
    FinalizeFormStateStore();
    // Set before the form is made, so the new page takes this size.
    TTestEditorPage::DesignSize = c.Page;
    TTestEditorForm* form = TEditorInstance<TTestEditorForm>::GetInstance();
    form->SetAlwaysAdjustToEditorFrame(c.Always);
    const QSize design = form->size();
    TTestEntity entity;
    entity.Name = QStringLiteral("A");
    form->SetCodeItem(&entity);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QTest::qWait(20);
    const QSize page = form->EditorFrame()->size();
    // Everything around the page's panel: borders, tabs and buttons. In the always case the
    // expected form size is the page plus this, so a page of 300 by 200 does not depend on the
    // style's measures.
    const QSize chrome = form->size() - form->PnlEditor()->size();
    if (c.Always) {
      EXPECT_EQ(page, c.Page);
      EXPECT_EQ(form->size(), c.Page + chrome);
      form->EditorFrame()->resize(640, 420);
      QApplication::processEvents();
      EXPECT_EQ(form->size(), QSize(640, 420) + chrome) << "grows with the page";
      form->EditorFrame()->resize(320, 210);
      QApplication::processEvents();
      EXPECT_EQ(form->size(), QSize(320, 210) + chrome) << "and shrinks with it";
    } else if (c.Page.width() > design.width()) {
      // At least the page's size and not exactly it, since the form may end up larger than the
      // page needs; the page then fills the panel.
      EXPECT_GE(form->PnlEditor()->width(), c.Page.width());
      EXPECT_GE(form->PnlEditor()->height(), c.Page.height());
      EXPECT_EQ(page, form->PnlEditor()->size()) << "the page fills its panel";
    } else {
      // A page of 200 by 120 leaves the form at its design size and is stretched to the panel
      // instead.
      EXPECT_EQ(form->size(), design);
      EXPECT_EQ(page, form->PnlEditor()->size()) << "the page fills its panel";
    }
    form->hide();
    form->SetCodeItem(nullptr);
  }
}

TEST_F(BaseEditorForm, TheEditIsSelectedWhenShown) {
  TTestEntity entity;
  entity.Name = QStringLiteral("FValue");
  EditEntity(entity, [](TTestEditorForm* Form) {
    // The focus and the selection are checked after the form has had time to settle.
    QTest::qWait(20);
    EXPECT_EQ(QApplication::focusWidget(), Form->Page()->NameEdit);
    EXPECT_EQ(Form->Page()->NameEdit->selectedText(), "FValue");
    Form->CancelBtn()->click();
  });
}

TEST_F(BaseEditorForm, UnderTheIdeStyle) {
  // Starts from no current style, so the one the form subscribes to comes from the IDE services
  // made next.
  TKyxStyle::SetCurrentStyle(nullptr);
  auto services = std::make_unique<TIDEThemingServices>();
  TIDEThemingServices::UpdateCurrentStyle(true);
  TTestEntity entity;
  entity.Name = QStringLiteral("FThemed");
  entity.HintDirectives = {hdDeprecated};
  EditEntity(
      entity,
      [](TTestEditorForm* Form) {
        EXPECT_TRUE(Form->IsSubscribedToStyle());
        QTest::qWait(20);
        SaveScreenshot(Form, QStringLiteral("TBaseEditorForm-ide-style"));
        Form->CancelBtn()->click();
      });
  // The cached form is subscribed to the style, so it is freed before the services and the style
  // go. The editors are started again for TearDown, which shuts them down itself.
  FinalizeEntityEditors();
  InitializeEntityEditors();
  TIDEThemingServices::UpdateCurrentStyle(false);
  services.reset();
  TKyxStyle::SetCurrentStyle(nullptr);
}

}  // namespace
}  // namespace kyx::test
