// "Paste Prototype": the visibility entries with "<unchanged>" first, the coupling of the two
// body options, what OK writes and Cancel keeps, and the editor of the settings' type.
#include "WizardForms/PastePrototypeFrm.h"
#include "WizardFormsTestSupport.h"

#include "Controls/KindBtns.h"
#include "Editing/ModuleEditors.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>

namespace kyx::test {
namespace {

// The tests share Run, which opens the dialog on the given settings, lets a callback work the form
// and returns what Execute answered: true for OK, false for Cancel. The callback has to close the
// dialog itself.
class PastePrototypeForm : public PascalEditorTest {
protected:
  bool Run(TPastePrototypeSettings& Settings, const std::function<void(TKyxPastePrototypeForm*)>& Drive,
           const QString& Screenshot = {}) {
    bool result = false;
    const bool shown = RunModal([&] { result = TKyxPastePrototypeForm::Execute(Settings); },
                                [&](QWidget* Dialog) {
                                  auto* form = qobject_cast<TKyxPastePrototypeForm*>(Dialog);
                                  ASSERT_NE(form, nullptr);
                                  Drive(form);
                                },
                                Screenshot);
    // This is checked apart from the result, because a dialog that was never shown would otherwise
    // look like a cancel.
    EXPECT_TRUE(shown);
    return result;
  }
};

TEST_F(PastePrototypeForm, TheBaseCallNeedsAClearedBody) {
  TPastePrototypeSettings settings(lanPascal);
  EXPECT_TRUE(Run(
      settings,
      [](TKyxPastePrototypeForm* Form) {
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("Paste Prototype"));
        QCheckBox* clear = Form->ClearBodyBox();
        QCheckBox* base = Form->CallInheritedBox();
        EXPECT_FALSE(clear->isChecked());
        // The clicks lead through the states of the pair (clear, base): from off/off to on/on,
        // then off/off, on/off, and on/on again. The dialog is thus closed with both set.
        base->click();
        EXPECT_TRUE(base->isChecked());
        EXPECT_TRUE(clear->isChecked()) << "checking the base call checks the cleared body";
        clear->click();
        EXPECT_FALSE(clear->isChecked());
        EXPECT_FALSE(base->isChecked()) << "unchecking the cleared body unchecks the base call";
        clear->click();
        EXPECT_FALSE(base->isChecked()) << "checking the cleared body leaves the base call";
        base->click();
        Form->OverrideVirtualsBox()->click();
        Form->OKBtn()->click();
      },
      QStringLiteral("TKyxPastePrototypeForm")));
  // The whole set is compared, so an option that was not clicked must be absent too. The
  // visibility stays scDefault because "<unchanged>" was left selected.
  EXPECT_EQ(settings.Options(), (TPastePrototypeOptions{ppoClearBody, ppoCallInherited, ppoOverrideVirtuals}));
  EXPECT_EQ(settings.Visibility(), scDefault);
}

TEST_F(PastePrototypeForm, OKWritesTheVisibilityUnlessUnchanged) {
  struct TVisibilityCase {
    TVisibility Preset;
    int Choose;  // entry index; 0 is "<unchanged>"
    TVisibility Stored;
    bool Forced;
  };
  // This first run only reads the entries and cancels. It lets the cases below find "protected" by
  // its text instead of relying on a fixed position.
  TPastePrototypeSettings probe(lanPascal);
  QStringList entries;
  EXPECT_FALSE(Run(probe, [&](TKyxPastePrototypeForm* Form) {
    entries = Entries(Form->VisibilityCombo());
    Form->CancelBtn()->click();
  }));
  ASSERT_GT(entries.size(), 2);
  EXPECT_EQ(entries[0], QStringLiteral("<unchanged>"));
  const int protectedEntry = int(entries.indexOf(QStringLiteral("protected")));
  // indexOf gives -1 for a missing entry, so this check covers both a missing one and one in the
  // place of "<unchanged>".
  ASSERT_GT(protectedEntry, 0) << entries.join(u',').toStdString();
  // A last occurrence at 0 means that the entry appears just once.
  EXPECT_EQ(entries.lastIndexOf(QStringLiteral("<unchanged>")), 0);

  // The first case keeps entry 0, which turns the preset scPrivate into scDefault and drops
  // ppoForceVisibility. The second picks "protected", which stores scProtected and sets the
  // option.
  const TVisibilityCase cases[] = {{scPrivate, 0, scDefault, false}, {scDefault, protectedEntry, scProtected, true}};
  for (const TVisibilityCase& c : cases) {
    SCOPED_TRACE(c.Choose);
    TPastePrototypeSettings settings(lanPascal);
    settings.SetVisibility(c.Preset);
    // ppoForceVisibility is preset in both cases so that the first can show its removal.
    // ppoOverrideProperties has nothing to do with the visibility and must survive OK.
    settings.SetOptions(TPastePrototypeOptions{ppoForceVisibility, ppoOverrideProperties});
    EXPECT_TRUE(Run(settings, [&](TKyxPastePrototypeForm* Form) {
      // The preset visibility is not shown: even with scPrivate in the settings the box starts at
      // "<unchanged>".
      EXPECT_EQ(Form->VisibilityCombo()->currentIndex(), 0) << "\"<unchanged>\" is selected at start";
      EXPECT_TRUE(Form->OverridePropertiesBox()->isChecked());
      Form->VisibilityCombo()->setCurrentIndex(c.Choose);
      Form->OKBtn()->click();
    }));
    EXPECT_EQ(settings.Visibility(), c.Stored);
    EXPECT_EQ(settings.Options().Contains(ppoForceVisibility), c.Forced);
    EXPECT_TRUE(settings.Options().Contains(ppoOverrideProperties));
  }
}

TEST_F(PastePrototypeForm, CancelWritesNothing) {
  TPastePrototypeSettings settings(lanPascal);
  settings.SetVisibility(scPublic);
  settings.SetOptions(TPastePrototypeOptions{ppoForceVisibility, ppoClearBody});
  EXPECT_FALSE(Run(settings, [](TKyxPastePrototypeForm* Form) {
    // Entry 1 is the first real visibility. Together with the two clicks below, the form now
    // differs from the settings in visibility and options, so a write on cancel would show.
    Form->VisibilityCombo()->setCurrentIndex(1);
    Form->CallInheritedBox()->click();
    Form->OverridePropertiesBox()->click();
    Form->CancelBtn()->click();
  }));
  EXPECT_EQ(settings.Visibility(), scPublic);
  EXPECT_EQ(settings.Options(), (TPastePrototypeOptions{ppoForceVisibility, ppoClearBody}));
}

TEST_F(PastePrototypeForm, TheSettingsTypeOpensTheDialog) {
  int index = 0;
  TKvEditorClass scripted = EditorFactory->GetEditor(etPastePrototypeSettings, index);
  // An editor already registered for the type is taken out for the duration of the test and
  // registered again at the end, since the factory is shared.
  if (scripted) EditorFactory->UnregisterEditor(scripted);
  InitializePastePrototypeForm();
  EXPECT_EQ(EditorFactory->GetEditorDef(etPastePrototypeSettings)->ClassName(), QStringLiteral("TPastePrototypeEditor"));
  TPastePrototypeSettings settings(lanPascal);
  bool edited = false;
  // The dialog is opened through the settings' own Edit, which shows that the registered editor
  // leads to this form.
  RunModal([&] { edited = settings.Edit(); },
           [](QWidget* Dialog) {
             auto* form = qobject_cast<TKyxPastePrototypeForm*>(Dialog);
             ASSERT_NE(form, nullptr);
             form->ClearBodyBox()->click();
             form->OKBtn()->click();
           });
  EXPECT_TRUE(edited);
  EXPECT_EQ(settings.Options(), TPastePrototypeOptions{ppoClearBody});
  TOtherEditable other;
  // The editor's constructor refuses an object of another type by throwing, before any dialog is
  // involved.
  EXPECT_THROW(TPastePrototypeEditor editor(&other), EInvalidCast);
  FinalizePastePrototypeForm();
  // Once the form's editor is unregistered, the lookup falls back to the general TKvEditor.
  EXPECT_EQ(EditorFactory->GetEditorDef(etPastePrototypeSettings)->ClassName(), QStringLiteral("TKvEditor"));
  if (scripted) EditorFactory->RegisterEditor(scripted);
}

}  // namespace
}  // namespace kyx::test
