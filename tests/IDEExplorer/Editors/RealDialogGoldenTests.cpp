// A command run with a real dialog in place of its scripted editor: the golden-text runner
// registers the real editor for one number and the case drives the dialog through RunModal.
#include "Controls/KindBtns.h"
#include "Editing/JarnexEditors.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Engine/MemberItems.h"
#include "IDEExplorer/Editors/Kyx.BaseEditor.Form.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

namespace kyx::test {
namespace {

// A field dialog that shows the field's name and is accepted as it opens.
class TFieldTestPage : public TBaseEditorFrame {
public:
  explicit TFieldTestPage(QWidget* Parent) : TBaseEditorFrame(Parent), NameLabel(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NameLabel);
  }
  // Owned by the frame through its Qt parent; public because the form's LoadSettings writes the
  // text into it.
  QLabel* NameLabel;
};

class TFieldTestForm : public TBaseEditorForm {
public:
  using TBaseEditorForm::TBaseEditorForm;
  // Null when the code item is not a field. LoadSettings dereferences the result unchecked, so a
  // field must be set before it runs.
  TFieldItem* Field() const { return dynamic_cast<TFieldItem*>(CodeItem()); }

protected:
  TBaseEditorFrame* CreateEditorFrame(QWidget* Parent) override { return TBaseFrame::Create<TFieldTestPage>(Parent); }
  // The static_cast holds because CreateEditorFrame makes no other frame type.
  void LoadSettings() override { static_cast<TFieldTestPage*>(EditorFrame())->NameLabel->setText(Field()->Name()); }
};

class TFieldTestEditor : public TBaseEditor<TFieldTestForm> {
public:
  // Hands the edited part to the form on construction, which is where Field() later finds it.
  explicit TFieldTestEditor(TEditable* Part) : TBaseEditor(Part) { Instance()->SetCodeItem(PartAs<TFieldItem>(Part)); }
  static uint16_t EditorType() { return etFieldItem; }
};

class RealDialogGolden : public PascalEditorTest {
protected:
  void SetUp() override {
    PascalEditorTest::SetUp();
    InitializeJarnexEditors();
    InitializeEntityEditors();
  }
  // Not a plain mirror of SetUp: the base fixture is torn down between the two finalizers.
  void TearDown() override {
    FinalizeEntityEditors();
    PascalEditorTest::TearDown();
    FinalizeJarnexEditors();
  }
};

TEST_F(RealDialogGolden, AddFieldThroughTheRealDialogWritesTheFieldItProposed) {
  int index = 0;
  // Looked up before the run so that the last check can compare the registration with it.
  TKvEditorClass scripted = EditorFactory->GetEditor(etFieldItem, index);
  ASSERT_NE(scripted, nullptr);
  QString shownName;
  bool shownReal = false;
  TGoldenCase golden;
  golden.Name = QStringLiteral("field");
  golden.RealEditor = EditorClassOf<TFieldTestEditor>();
  // The lambdas capture this test's locals by reference, so they may run only while the test body
  // is active. A failed ASSERT inside leaves just the lambda; if the cast fails, shownReal stays
  // false and the check after the run reports it too.
  golden.RunCommand = [&](const std::function<void()>& Command) {
    RunModal(Command, [&](QWidget* Dialog) {
      auto* form = dynamic_cast<TFieldTestForm*>(Dialog);
      ASSERT_NE(form, nullptr);
      shownReal = true;
      ASSERT_NE(form->Field(), nullptr);
      // Copied before the click accepts the dialog, so the later check needs neither form nor
      // field.
      shownName = form->Field()->Name();
      form->OKBtn()->click();
    });
  };
  golden.Command = [](TTextModuleLink& L) {
    const QStringList lines = L.Buffer()->ToStringList();
    // The cursor on TEmpty's closing line.
    const int at = int(lines.indexOf(QStringLiteral("  TEmpty = class"))) + 1;
    // The search matches the whole line, indentation included. A header at list index 4 gives 5,
    // the index of the line after it; a missing header gives -1 + 1 = 0.
    L.EditorInterface()->SetCursor(at, 2);
    L.Editor()->AddMemberAtCurLine(ckField);
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("members/class_sections.pas"), golden));
  EXPECT_TRUE(shownReal);
  EXPECT_EQ(shownName, "FField");
  EXPECT_TRUE(TEditorScripts::Runs().empty()) << "the scripted editor did not run";
  EXPECT_EQ(EditorFactory->GetEditor(etFieldItem, index), scripted) << "the scripted editor is back";
}

TEST_F(RealDialogGolden, TheNameLabelMarksADefaultName) {
  LinkText({QStringLiteral("unit names;"), QStringLiteral("interface"), QStringLiteral("type"),
            QStringLiteral("  TFoo = class"), QStringLiteral("    Field1: Integer;"), QStringLiteral("    Count: Integer;"),
            QStringLiteral("    Twice2: Integer;"), QStringLiteral("    Twice2: Integer;"), QStringLiteral("  end;"),
            QStringLiteral("implementation"), QStringLiteral("end.")});
  TCodeItem* foo = FindItem(QStringLiteral("TFoo"));
  ASSERT_NE(foo, nullptr);
  QLabel label(QStringLiteral("&Name:"));
  struct Case {
    const char* Name;
    bool Marked;
  };
  // Field1 and Twice2 both end in a digit, but Twice2 is declared twice and is expected unmarked.
  // One label serves all cases, so Count after Field1 also proves that an earlier mark is cleared.
  const Case cases[] = {{"Field1", true}, {"Count", false}, {"Twice2", false}, {"Field1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TCodeItem* item = FindItem(QString::fromLatin1(c.Name));
    ASSERT_NE(item, nullptr);
    DetectDefaultName(foo, item, &label);
    EXPECT_EQ(label.font().bold(), c.Marked);
    EXPECT_EQ(label.toolTip(), c.Marked ? QStringLiteral("Duplicate default name. Usually this should be changed") : QString());
  }
  // The last case left the label bold, so this shows that a null item removes the mark.
  DetectDefaultName(foo, nullptr, &label);
  EXPECT_FALSE(label.font().bold());
  // With no label there is nothing to check except that the call returns.
  DetectDefaultName(foo, nullptr, nullptr);
}

}  // namespace
}  // namespace kyx::test
