// The entity editors' documentation tab: the factory the start-up installs makes the
// documentation frame, the dialog's entity macros reach its templates, and the documentation
// typed into the tab lands in the unit through the prolog editor when the dialog is accepted.
#include "Controls/KindBtns.h"
#include "Controls/RichEditEx.h"
#include "Editing/JarnexEditors.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Engine/MemberItems.h"
#include "IDEExplorer/Editors/Kyx.BaseEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.EditorDoc.Frame.h"
#include "WizardForms/KyxDocFrames.h"
#include "WizardForms/KyxRefFrm.h"
#include "Wizards/DocTools.h"
#include "Wizards/KyxDocHandlers.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace kyx::test {
namespace {

// A field dialog whose page shows the field's name and answers the documentation macros.
class TDocFieldPage : public TBaseEditorFrame {
public:
  explicit TDocFieldPage(QWidget* Parent) : TBaseEditorFrame(Parent), NameEdit(new QLineEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("&Name:"), this));
    layout->addWidget(NameEdit);
    layout->addStretch(1);
  }
  void Initialize() override {
    FCaption = QStringLiteral("Field");
    FTitle = QStringLiteral("Add Field");
  }
  // The name is compared without regard to case. For a macro other than membername it returns
  // false and leaves Value alone, which is how location in the first test still gets its answer
  // from the resolver behind the page.
  bool ResolveDocMacro(const QString& Macro, QString& Value) override {
    if (Macro.compare(QStringLiteral("membername"), Qt::CaseInsensitive) != 0) return false;
    Value = NameEdit->text();
    return true;
  }
  QLineEdit* NameEdit;
};

class TDocFieldForm : public TBaseEditorForm {
public:
  using TBaseEditorForm::TBaseEditorForm;
  // Null when the dialog holds no item or one that is not a field. LoadSettings uses the result
  // unchecked, so a field has to be set before the settings are loaded.
  TFieldItem* Field() const { return dynamic_cast<TFieldItem*>(CodeItem()); }

protected:
  TBaseEditorFrame* CreateEditorFrame(QWidget* Parent) override { return TBaseFrame::Create<TDocFieldPage>(Parent); }
  // The static cast holds because CreateEditorFrame of this form makes a TDocFieldPage and nothing
  // else.
  void LoadSettings() override {
    static_cast<TDocFieldPage*>(EditorFrame())->NameEdit->setText(Field()->Name());
    LoadDocumentation();
  }
};

class TDocFieldEditor : public TBaseEditor<TDocFieldForm> {
public:
  // The dialog comes from Instance() rather than being made here, so the constructor's work is to
  // hand it the field behind Part.
  explicit TDocFieldEditor(TEditable* Part) : TBaseEditor(Part) { Instance()->SetCodeItem(PartAs<TFieldItem>(Part)); }
  static uint16_t EditorType() { return etFieldItem; }
};

class EntityDocFrameTest : public PascalEditorTest {
protected:
  // The base fixture is set up before the registrations that the tests rely on. The documentation
  // frame factory is installed before a form is made, since a form created without it has no
  // documentation frame, as the end of the first test shows.
  void SetUp() override {
    PascalEditorTest::SetUp();
    InitializeJarnexEditors();
    InitializeEntityEditors();
    InitializeEntityDocFrames();
    InitializeKyxRefFrm();
    InitializeKyxDocHandlers();
  }
  // Not a plain mirror of SetUp: four of the registrations are withdrawn while the base fixture
  // still stands, and the Jarnex editors go after it has been torn down.
  void TearDown() override {
    FinalizeKyxDocHandlers();
    FinalizeEntityEditors();
    FinalizeKyxRefFrm();
    FinalizeEntityDocFrames();
    PascalEditorTest::TearDown();
    FinalizeJarnexEditors();
  }
};

TEST_F(EntityDocFrameTest, TheStartUpFactoryMakesTheDocumentationFrameAndShutdownRemovesIt) {
  TFieldItem field;
  field.SetName(QStringLiteral("FCount"));
  std::unique_ptr<TDocFieldForm> form(TBaseForm::Create<TDocFieldForm>());
  form->FormCreate();
  form->SetCodeItem(&field);
  auto* page = dynamic_cast<TEntityDocFrame*>(form->ExistingDocFrame());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->DocMemo(), page->DocFrame()->DocMemo());
  EXPECT_EQ(FileProviders().size(), 1u);
  // The dialog's entity data first, then the resolver's own macros.
  QString value;
  EXPECT_TRUE(page->DocFrame()->MacroResolver()->ResolveMacro(QStringLiteral("membername"), value));
  EXPECT_EQ(value, QStringLiteral("FCount"));
  EXPECT_TRUE(page->DocFrame()->MacroResolver()->ResolveMacro(QStringLiteral("location"), value));
  // The form lets go of the field before it is destroyed, and it is destroyed before the factory
  // that made its page is withdrawn.
  form->SetCodeItem(nullptr);
  form.reset();
  // TearDown calls this again at the end of the test, so the function has to bear a second call
  // with nothing left to remove.
  FinalizeEntityDocFrames();
  std::unique_ptr<TDocFieldForm> bare(TBaseForm::Create<TDocFieldForm>());
  bare->FormCreate();
  EXPECT_EQ(bare->DocFrame(), nullptr);
}

TEST_F(EntityDocFrameTest, OKWritesTheDocumentationTypedIntoTheTabThroughThePrologEditor) {
  // Set once the modal callback has found the documentation page. A failed ASSERT in the callback
  // leaves just that lambda, so the check at the end also catches a dialog that did not come up.
  bool shown = false;
  TGoldenCase golden;
  golden.Name = QStringLiteral("documented");
  golden.RealEditor = EditorClassOf<TDocFieldEditor>();
  golden.RunCommand = [&](const std::function<void()>& Command) {
    RunModal(Command, [&](QWidget* Dialog) {
      auto* form = dynamic_cast<TDocFieldForm*>(Dialog);
      ASSERT_NE(form, nullptr);
      auto* page = dynamic_cast<TEntityDocFrame*>(form->ExistingDocFrame());
      ASSERT_NE(page, nullptr);
      shown = true;
      form->SetSelectedTabIndex(1);
      TKyxDocFrame* frame = page->DocFrame();
      frame->DocMemo()->setFocus();
      // Sends key events instead of setting the text, so the memo sees the input as it would from
      // a user. The focus is moved to each edit before its text is typed.
      QTest::keyClicks(frame->DocMemo(), QStringLiteral("The count of things."));
      frame->OneLinerEdit()->setFocus();
      QTest::keyClicks(frame->OneLinerEdit(), QStringLiteral("Counts."));
      SaveScreenshot(form, QStringLiteral("TBaseEditorForm-documentation"));
      form->OKBtn()->click();
    });
  };
  golden.Command = [](TTextModuleLink& L) {
    // The run resets the engine's hooks: the documentation parser joins them here.
    InitializeKyxDocHandlers();
    const QStringList lines = L.Buffer()->ToStringList();
    const int at = int(lines.indexOf(QStringLiteral("  TEmpty = class"))) + 1;
    L.EditorInterface()->SetCursor(at, 2);
    L.Editor()->AddMemberAtCurLine(ckField);
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("members/class_sections.pas"), golden));
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace kyx::test
