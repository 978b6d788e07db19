#include "ItemOperationsTestSupport.h"

#include "Engine/CodeItems.h"
#include "Engine/ProcItems.h"

namespace kyx::test {

void TTestItemEditor::HandleParamWizardResult(TParamWizardData& Data, TProcItem* Proc) {
  Calls << QStringLiteral("result %1 (%2) new=%3").arg(Proc->Name(), Data.Params, Data.NewParam);
}

TQuestionScript::TQuestionScript() {
  FQuestionId = TQuestionDialogMessage::Subscribe([this](TObject*, TMessageBase& M) {
    auto& message = static_cast<TQuestionDialogMessage&>(M);
    FQuestions << message.MessageText();
    FLast = message.Question();
    if (FAnswers.empty()) {
      ADD_FAILURE() << "unscripted question: " << message.MessageText().toStdString();
      return;
    }
    message.SetAnswer(FAnswers.front());
    FAnswers.pop_front();
  });
  FInfoId = TInfoDialogMessage::Subscribe([this](TObject*, TMessageBase& M) {
    FInfos << static_cast<TInfoDialogMessage&>(M).MessageText();
  });
}

TQuestionScript::~TQuestionScript() {
  TQuestionDialogMessage::Unsubscribe(FQuestionId, true);
  TInfoDialogMessage::Unsubscribe(FInfoId, true);
}

void ItemOperationsTest::SetUp() {
  DelphiExplorerTest::SetUp();
  InitializeEditable();
  InitializePropLinks();
  InitModuleEditors();
  ResetEditingOptions();
  ResetEditingHooks();
  ResetSnippetStores();
  SetClipboardService(nullptr);
  FieldToPropertyOptionsHook = nullptr;
}

void ItemOperationsTest::TearDown() {
  FLink.reset();
  FieldToPropertyOptionsHook = nullptr;
  SetClipboardService(nullptr);
  ResetSnippetStores();
  ResetEditingHooks();
  ResetEditingOptions();
  FinalizeModuleEditors();
  FinalizePropLinks();
  FinalizeEditable();
  DelphiExplorerTest::TearDown();
}

TTestItemEditor& ItemOperationsTest::OpenLines(const QStringList& Lines) {
  FLink = std::make_unique<TTextModuleLink>(QStringLiteral("Items.pas"), [](TModuleItem* M, TEditSynchronizer* S) {
    return std::make_unique<TTestItemEditor>(M, S);
  });
  FLink->LoadLines(Lines);
  return Editor();
}

TTestItemEditor& ItemOperationsTest::Open(const QString& FixtureName) {
  FFixtureName = FixtureName;
  const TFixture fixture = ReadFixture(QStringLiteral("items/") + FixtureName);
  OpenLines(fixture.Lines);
  ApplyMarks(fixture, *FLink->EditorInterface());
  return Editor();
}

TTestItemEditor& ItemOperationsTest::Editor() const { return static_cast<TTestItemEditor&>(*FLink->Editor()); }

namespace {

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
  EXPECT_TRUE(found) << "no item " << Name.toStdString();
  return found;
}

QStringList ItemOperationsTest::BufferLines() const { return FLink->Buffer()->ToStringList(); }

::testing::AssertionResult ItemOperationsTest::MatchesGolden(const QString& CaseName) const {
  const TFixture expected = ReadExpected(QStringLiteral("items/") + FFixtureName, CaseName);
  return SameLines(expected.Lines, *FLink->Buffer());
}

}  // namespace kyx::test
