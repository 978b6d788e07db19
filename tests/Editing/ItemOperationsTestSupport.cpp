/*
 * Gives the item operation tests their setup, lookups and comparisons. SetUp installs an editor
 * factory before a test links its text, so the links made by Open and OpenLines carry a
 * TTestItemEditor, and Editor casts back to it. Lookups and buffer reads go through the current
 * link and therefore see its latest state.
 */
#include "ItemOperationsTestSupport.h"

#include "Engine/CodeItems.h"
#include "Engine/ProcItems.h"

namespace kyx::test {

void TTestItemEditor::HandleParamWizardResult(TParamWizardData& Data, TProcItem* Proc) {
  Calls << QStringLiteral("result %1 (%2) new=%3").arg(Proc->Name(), Data.Params, Data.NewParam);
}

TQuestionRecorder::TQuestionRecorder() {
  // The callback holds this object's address, so the destructor has to end the subscription.
  FId = TQuestionDialogMessage::Subscribe([this](TObject*, TMessageBase& M) {
    auto& message = static_cast<TQuestionDialogMessage&>(M);
    FQuestions << message.MessageText();
    FLast = message.Question();
  });
}

TQuestionRecorder::~TQuestionRecorder() { TQuestionDialogMessage::Unsubscribe(FId, true); }

void ItemOperationsTest::SetUp() {
  ModuleEditorTest::SetUp();
  InitializePropLinks();
  ResetSnippetStores();
  SetClipboardService(nullptr);
  FieldToPropertyOptionsHook = nullptr;
  ModuleEditorFactory() = [](TModuleItem* M, TEditSynchronizer* S) { return std::make_unique<TTestItemEditor>(M, S); };
}

void ItemOperationsTest::TearDown() {
  FieldToPropertyOptionsHook = nullptr;
  SetClipboardService(nullptr);
  ResetSnippetStores();
  ModuleEditorTest::TearDown();
  FinalizePropLinks();
}

TTestItemEditor& ItemOperationsTest::OpenLines(const QStringList& Lines) {
  LinkText(Lines, QStringLiteral("Items.pas"));
  return Editor();
}

TTestItemEditor& ItemOperationsTest::Open(const QString& FixtureName) {
  FFixtureName = FixtureName;
  Link(ItemsFixture(FixtureName));
  return Editor();
}

TTestItemEditor& ItemOperationsTest::Editor() const {
  return dynamic_cast<TTestItemEditor&>(*CurrentLink()->Editor());
}

namespace {

// Searches depth first: a child is tested before its own children, and Parent itself is not
// tested. ckNone accepts items of whatever kind.
TCodeItem* FindBelow(TCodeItem* Parent, const QString& Name, TCodeItemKind Kind) {
  for (int i = 0; i < Parent->ChildCount(); ++i) {
    TCodeItem* child = Parent->Children(i);
    if (child->Name() == Name && (Kind == ckNone || child->Kind() == Kind)) return child;
    if (TCodeItem* found = FindBelow(child, Name, Kind)) return found;
  }
  return nullptr;
}

}  // namespace

TCodeItem* ItemOperationsTest::Find(const QString& Name, TCodeItemKind Kind) const {
  TCodeItem* found = FindBelow(Module(), Name, Kind);
  // A miss fails the test but does not stop it, so callers still receive null.
  EXPECT_TRUE(found) << "no item " << Name.toStdString();
  return found;
}

QStringList ItemOperationsTest::BufferLines() const { return CurrentLink()->Buffer()->ToStringList(); }

::testing::AssertionResult ItemOperationsTest::MatchesGolden(const QString& CaseName) const {
  // Needs a call of Open beforehand, which sets FFixtureName.
  const TFixture expected = ReadExpected(ItemsFixture(FFixtureName), CaseName);
  return SameLines(expected.Lines, *CurrentLink()->Buffer());
}

}  // namespace kyx::test
