// The "Types Presets" dialog: the count label, the clean-up on OK through the type preset
// store, "Defaults", Cancel, and the window state kept in the form state store.
#include "IDEExplorer/Options/KvTypePresetsFrm.h"
#include "Controls/KindBtns.h"
#include "Engine/TypePresets.h"
#include "Platform/Rtl/Classes.h"
#include "World/FormStates.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

namespace kyx {
namespace {

// Copies the lines to a QStringList, so that a whole list can be compared at once and a failure
// prints its contents.
QStringList PresetLines(const TStrings& Strings) {
  QStringList lines;
  for (int i = 0; i < Strings.Count(); ++i) lines << Strings[i];
  return lines;
}

class TypePresetsForm : public ::testing::Test {
protected:
  // The dialog cleans its lines and fetches the defaults through the global TypePresetStore, so
  // the store has to exist before a form is made.
  void SetUp() override { InitializeTypePresets(); }
  void TearDown() override { FinalizeTypePresets(); }
  // Execute on Presets; Drive works the dialog and closes it.
  bool RunPresets(TStringList& Presets, const std::function<void(TKvTypePresetsForm*)>& Drive,
                  const QString& Screenshot = {}) {
    bool result = false;
    // Execute blocks until the dialog closes, so Drive has to end with a click on OK or Cancel.
    // Its result is captured by reference and is valid once RunModal returns; shown tells whether
    // a dialog appeared at all.
    const bool shown = test::RunModal([&] { result = TKvTypePresetsForm::Execute(Presets, lanPascal); },
                                      [&](QWidget* Dialog) {
                                        auto* form = qobject_cast<TKvTypePresetsForm*>(Dialog);
                                        ASSERT_NE(form, nullptr);
                                        Drive(form);
                                      },
                                      Screenshot);
    EXPECT_TRUE(shown);
    return result;
  }
};

TEST_F(TypePresetsForm, TheCountIgnoresATrailingEmptyLine) {
  struct TCountCase {
    const char* Text;
    const char* Count;
  };
  // Only the empty line after a final line break is left out. "Integer\n\nString\n" gives 3,
  // because the empty line in the middle counts. The label uses the plural for one type too.
  const TCountCase cases[] = {{"", "0 types"},
                              {"Integer", "1 types"},
                              {"Integer\n", "1 types"},
                              {"Integer\nString", "2 types"},
                              {"Integer\n\nString\n", "3 types"}};
  std::unique_ptr<TKvTypePresetsForm> form(TBaseForm::Create<TKvTypePresetsForm>());
  for (const TCountCase& c : cases) {
    form->Memo()->setPlainText(QString::fromLatin1(c.Text));
    EXPECT_EQ(form->CountLabel()->text(), QString::fromLatin1(c.Count)) << c.Text;
  }
}

TEST_F(TypePresetsForm, OKStoresTheCleanedLines) {
  TStringList presets;
  presets.Add(QStringLiteral("Integer"));
  presets.Add(QStringLiteral("string"));
  const bool ok = RunPresets(
      presets,
      [](TKvTypePresetsForm* Form) {
        EXPECT_EQ(Form->LanguageLabel()->text(), "Language: Object Pascal");
        EXPECT_EQ(Form->CountLabel()->text(), "2 types");
        // Lines are trimmed, empty ones dropped, and INTEGER falls out as a duplicate of Integer
        // regardless of case, the first spelling being kept. The entries other... and void are
        // removed as well, leaving three names in their original order.
        Form->Memo()->setPlainText(
            QStringLiteral("  Integer  \n\nstring\nINTEGER\nother...\nvoid\n   \nTDateTime\n"));
        Form->OKBtn()->click();
      },
      QStringLiteral("TKvTypePresetsForm-twoTypes"));
  EXPECT_TRUE(ok);
  EXPECT_EQ(PresetLines(presets), (QStringList{"Integer", "string", "TDateTime"}));
}

TEST_F(TypePresetsForm, DefaultsGiveTheBuiltInNames) {
  TStringList presets;
  presets.Add(QStringLiteral("TMyType"));
  TStringList expected;
  TypePresetStore->GetDefaultPresets(lanPascal, expected);
  // Secures the number used for the label below, so a changed set of defaults fails here first.
  ASSERT_EQ(expected.Count(), 14);
  const bool ok = RunPresets(presets, [](TKvTypePresetsForm* Form) {
    // Defaults replaces the memo's content instead of adding to it: TMyType must be gone from the
    // result. The caller's list receives the names through the OK that follows.
    Form->DefaultsBtn()->click();
    EXPECT_EQ(Form->CountLabel()->text(), "14 types");
    test::SaveScreenshot(Form, QStringLiteral("TKvTypePresetsForm-defaults"));
    Form->OKBtn()->click();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(PresetLines(presets), PresetLines(expected));
}

TEST_F(TypePresetsForm, CancelLeavesTheListAndTheWindowStateIsKept) {
  TStringList presets;
  presets.Add(QStringLiteral("Integer"));
  const bool ok = RunPresets(presets, [](TKvTypePresetsForm* Form) {
    Form->Memo()->setPlainText(QStringLiteral("Boolean\nString"));
    // The size is changed before Cancel, because the window state must be kept even when the
    // edited lines are thrown away.
    Form->resize(411, 333);
    Form->CancelBtn()->click();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(PresetLines(presets), QStringList{"Integer"});

  // A second form, created without being shown, already has the stored size, so the state is
  // restored during creation.
  std::unique_ptr<TKvTypePresetsForm> again(TBaseForm::Create<TKvTypePresetsForm>());
  EXPECT_EQ(again->size(), QSize(411, 333));
}

}  // namespace
}  // namespace kyx
