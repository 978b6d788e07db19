// "Convert with statement" through the converter's dialog slot: the boxes by availability, the
// whole-identifier renames in the initializer, the clipboard text that follows "Create
// Variable", the preview rebuilt on every change, and the settings kept for the next opening.
#include "WizardForms/WithConvertFrm.h"
#include "WizardFormsTestSupport.h"

#include "Controls/KindBtns.h"
#include "Controls/TypeSelFrm.h"
#include "Editing/JarnexTestSupport.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Platform/Vcl/Clipbrd.h"
#include "Wizards/WithExtractors.h"
#include "World/DataTyp.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QTextEdit>

namespace kyx::test {
namespace {

// Each test opens the converter's modal dialog through the module editor, works it from a callback
// and then compares the buffer, the captured errors and the clipboard. SetUp and TearDown run once
// per test, not per opening, so settings stored by one Convert call are still there for the next
// call in the same test.
class WithConvertForm : public JarnexMemberEditorTest {
protected:
  void SetUp() override {
    JarnexMemberEditorTest::SetUp();
    InitHungarianLooksups();
    InitializeWithExtractors();
    InitializeWithConvertFrm();
    // The clipboard outlives a test, so it is emptied on both sides; otherwise text left behind
    // could satisfy a later check.
    Clipboard().Clear();
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the dialog, the extractors, then the lookups.
    FinalizeWithConvertFrm();
    FinalizeWithExtractors();
    FreeHungarianLooksups();
    Clipboard().Clear();
    JarnexMemberEditorTest::TearDown();
  }
  // Runs the command on a fresh link of the fixture with Drive working the dialog.
  QStringList Convert(const QString& Fixture, const std::function<void(TKyxWithConverterForm&)>& Drive) {
    TTextModuleLink& link = Link(QStringLiteral("../wizards/with/") + Fixture);
    // The first callback starts the command and the second receives the dialog. Drive has to end
    // by closing it; the drivers here finish with a click on OK or Cancel.
    const bool shown = RunModal([&] { link.Editor()->RunWizard(WithStatementConverterWizardName); },
                                [&](QWidget* Dialog) {
                                  auto* form = qobject_cast<TKyxWithConverterForm*>(Dialog);
                                  // ASSERT_NE returns from this lambda alone, so Convert still
                                  // goes on to read the buffer.
                                  ASSERT_NE(form, nullptr);
                                  Drive(*form);
                                });
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(shown);
    return link.Buffer()->ToStringList();
  }
};

TEST_F(WithConvertForm, RenamesFollowTheClipboardAndThePreview) {
  // Has to outlive the Convert call, since the refused OK click reports its message while the
  // dialog is still open.
  TCapturedErrors errors;
  const QStringList lines = Convert(QStringLiteral("block.pas"), [](TKyxWithConverterForm& F) {
    EXPECT_EQ(F.windowTitle(), QStringLiteral("Convert with statement"));
    EXPECT_TRUE(F.OptionBox(wcoRemoveWith)->isChecked());
    EXPECT_TRUE(F.OptionBox(wcoRemoveBlock)->isChecked());
    EXPECT_TRUE(F.OptionBox(wcoUnindentBlock)->isChecked());
    EXPECT_FALSE(F.OptionBox(wcoAddLocalVar)->isChecked());
    EXPECT_FALSE(F.NameEdit()->isEnabled());
    EXPECT_EQ(F.ClipboardEdit()->text(), QStringLiteral("Foo."));
    EXPECT_EQ(F.TypeEdit()->TypeName(), QStringLiteral("TFoo"));
    EXPECT_EQ(F.Preview()->font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    const QStringList preview = F.Preview()->toPlainText().split(u'\n');
    EXPECT_EQ(preview.mid(0, 4), (QStringList{"procedure Test(Foo: TFoo);", "begin", "  Foo.A := 0;", "  A := 1;"}));
    // The baseline is read again before later changes, so each comparison covers its own step.
    // Only growth is required, as one change may rebuild the preview more than once.
    int builds = F.PreviewBuilds();

    F.OptionBox(wcoAddLocalVar)->setChecked(true);
    EXPECT_EQ(F.ClipboardEdit()->text(), QStringLiteral("Value."));
    EXPECT_TRUE(F.NameEdit()->isEnabled());
    EXPECT_GT(F.PreviewBuilds(), builds);
    // The line breaks on both sides pin the whole line, including its two-space indent.
    EXPECT_TRUE(F.Preview()->toPlainText().contains(QStringLiteral("\n  Value := Foo;\n")));
    builds = F.PreviewBuilds();

    // ValueX and the trailing comment are decoys for the rename that follows: a plain text
    // replacement of Value would change both.
    F.InitializerEdit()->setText(QStringLiteral("Value := ValueX(Foo); // Value"));
    EXPECT_GT(F.PreviewBuilds(), builds);
    builds = F.PreviewBuilds();
    F.NameEdit()->setText(QStringLiteral("Obj"));
    EXPECT_EQ(F.InitializerEdit()->text(), QStringLiteral("Obj := ValueX(Foo); // Value")) << "whole identifiers, code only";
    EXPECT_EQ(F.ClipboardEdit()->text(), QStringLiteral("Obj."));
    EXPECT_GT(F.PreviewBuilds(), builds);
    EXPECT_TRUE(F.Preview()->toPlainText().contains(QStringLiteral("\n  Obj := ValueX(Foo); // Value\n")));

    // Switching the variable off brings back the with expression as the prefix; switching it on
    // again finds Obj, so the name survives the round trip.
    F.OptionBox(wcoAddLocalVar)->setChecked(false);
    EXPECT_EQ(F.ClipboardEdit()->text(), QStringLiteral("Foo."));
    EXPECT_FALSE(F.Preview()->toPlainText().contains(QStringLiteral("Obj :=")));
    F.OptionBox(wcoAddLocalVar)->setChecked(true);
    EXPECT_EQ(F.ClipboardEdit()->text(), QStringLiteral("Obj."));

    builds = F.PreviewBuilds();
    F.OptionBox(wcoInsertMarkers)->setChecked(true);
    EXPECT_GT(F.PreviewBuilds(), builds);
    EXPECT_TRUE(F.Preview()->toPlainText().contains(QStringLiteral("//TODO: with start")));
    // Off again, so the text accepted below is converted without markers.
    F.OptionBox(wcoInsertMarkers)->setChecked(false);
    SaveScreenshot(&F, QStringLiteral("TKyxWithConverterForm-preview"));

    // An invalid name keeps the dialog open.
    F.NameEdit()->setText(QStringLiteral("1x"));
    F.OKBtn()->click();
    EXPECT_TRUE(F.isVisible());
    F.NameEdit()->setText(QStringLiteral("Obj"));
    F.OKBtn()->click();
  });
  // Exactly one message: the click with 1x was refused and the second click, with Obj, raised
  // nothing.
  EXPECT_EQ(errors.Take(), QStringList{QStringLiteral("The variable name is not a valid identifier")});
  EXPECT_TRUE(lines.contains(QStringLiteral("  Obj: TFoo;")));
  EXPECT_TRUE(lines.contains(QStringLiteral("  Obj := ValueX(Foo); // Value")));
  EXPECT_EQ(Clipboard().GetText(), QStringLiteral("Obj."));
}

// Three openings in a row: the first stores its choices with OK, the second accepts a statement
// that cannot offer one of them, and the third shows what was kept. Their order matters.
TEST_F(WithConvertForm, TheStoredSettingsApplyAtTheNextOpening) {
  // Read straight from the fixture, to compare with the buffer after the cancelled opening.
  const QStringList original = ReadFixture(QStringLiteral("../wizards/with/block.pas")).Lines;
  TCapturedErrors errors;
  Convert(QStringLiteral("block.pas"), [](TKyxWithConverterForm& F) {
    F.OptionBox(wcoRemoveBlock)->setChecked(false);
    F.OptionBox(wcoAddLocalVar)->setChecked(true);
    // The parameter's name would be declared twice.
    F.NameEdit()->setText(QStringLiteral("Foo"));
    F.OKBtn()->click();
    EXPECT_TRUE(F.isVisible());
    F.NameEdit()->setText(QStringLiteral("Obj"));
    F.OKBtn()->click();
  });
  EXPECT_EQ(errors.Take(), QStringList{QStringLiteral("Foo is declared in the routine already")});
  // Remove begin end is not offered here: its stored value stays.
  Convert(QStringLiteral("oneline.pas"), [](TKyxWithConverterForm& F) {
    // A disabled box must not overwrite the stored choice when OK is clicked; the third opening
    // checks that it is still unchecked.
    EXPECT_FALSE(F.OptionBox(wcoRemoveBlock)->isEnabled());
    EXPECT_FALSE(F.OptionBox(wcoUnindentBlock)->isChecked()) << "the statement's own proposal";
    EXPECT_EQ(F.NameEdit()->text(), QStringLiteral("Obj"));
    F.OKBtn()->click();
  });
  const QStringList lines = Convert(QStringLiteral("block.pas"), [](TKyxWithConverterForm& F) {
    EXPECT_TRUE(F.OptionBox(wcoRemoveWith)->isChecked());
    EXPECT_FALSE(F.OptionBox(wcoRemoveBlock)->isChecked());
    // Checked again although oneline.pas was accepted with it unchecked, so that proposal did not
    // carry over to this statement.
    EXPECT_TRUE(F.OptionBox(wcoUnindentBlock)->isChecked());
    EXPECT_TRUE(F.OptionBox(wcoAddLocalVar)->isChecked());
    EXPECT_EQ(F.NameEdit()->text(), QStringLiteral("Obj"));
    // The stored name Obj is combined with this statement's expression Foo.
    EXPECT_EQ(F.InitializerEdit()->text(), QStringLiteral("Obj := Foo;"));
    EXPECT_EQ(F.ClipboardEdit()->text(), QStringLiteral("Obj."));
    F.CancelBtn()->click();
  });
  EXPECT_EQ(lines, original) << "Cancel changes nothing";
}

// Calls the static function directly, so no dialog is opened.
TEST_F(WithConvertForm, ReplaceIdentTakesWholeIdentifiersOnly) {
  // The second case shows that matching ignores case while ValueX, XValue and Value1 stay. The
  // third leaves the string literal and the brace comment alone. The last renames the member after
  // the dot too, giving A.Obj := Obj: the function compares identifiers and does not ask what they
  // refer to.
  const struct {
    const char* Text;
    const char* Expected;
  } cases[] = {
      {"Value := Foo;", "Obj := Foo;"},
      {"value := ValueX + XValue + Value1;", "Obj := ValueX + XValue + Value1;"},
      {"Value := 'Value' + Value; { Value }", "Obj := 'Value' + Obj; { Value }"},
      {"A.Value := Value", "A.Obj := Obj"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(TKyxWithConverterForm::ReplaceIdent(QString::fromUtf8(c.Text), QStringLiteral("Value"), QStringLiteral("Obj")),
              QString::fromUtf8(c.Expected));
  }
}

}  // namespace
}  // namespace kyx::test
