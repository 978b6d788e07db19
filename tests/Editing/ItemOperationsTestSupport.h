// Test support of the module editor's item operations: a module editor whose language parts
// (writer, paster, cutter) are simple stand-ins that record what they were given, a fixture
// that links a fixture unit to such an editor, and a scripted answerer for bus questions.
#pragma once

#include "Editing/CodeSnippetStores.h"
#include "Editing/CreationalWizards.h"
#include "Editing/EditingHooks.h"
#include "Editing/EditingOptions.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/FakeDesignerInterfaces.h"
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "EditingTestSupport.h"
#include "Engine/PropLinks.h"
#include "Platform/Vcl/Clipbrd.h"
#include "Platform/Vcl/Dialogs.h"
#include "World/Kyx.Messaging.h"
#include "World/TextStrm.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace kyx::test {

// Writes each item's lines behind the header; pastes by recording; cuts by removing the items.
class TTestItemEditor : public TModuleEditor {
public:
  using TModuleEditor::TModuleEditor;

  void InternalCopyItemsToStream(TCodeItemMask Mask, TCodeItem*, TList* Items, TTextStream& Output) override {
    Calls << QStringLiteral("copy");
    Output.WriteLine(CopyMaskSignature(Mask, lanPascal));
    Output.WriteLine(QStringLiteral("unit _Kv_Copy_Buffer_;"));
    TModuleEditBatch batch(*this, true);
    for (int i = 0; Items && i < Items->Count(); ++i) {
      const auto* item = static_cast<TCodeItem*>(Items->Get(i));
      for (int line = item->StartLine(); line <= item->EndLine(); ++line) Output.WriteLine(GetCodeLine(line));
    }
  }
  void CutDeleteItems(TCodeItemMask, TCodeItem*, TList* Items) override {
    Calls << QStringLiteral("cut");
    TList items;
    for (int i = 0; Items && i < Items->Count(); ++i) items.Add(Items->Get(i));
    RemoveItems(items, false);
  }
  void InternalPasteItemsFromStrings(TCodeItem* Parent, TCodeItem* Container, TStrings& Strings,
                                     TPastePrototypeSettings* PrototypeOptions) override {
    Calls << QStringLiteral("paste");
    TCodeItemMask mask = cimClass;
    ReadPasteItemMask(Strings, mask);
    PastedMask = mask;
    Pasted = Strings.ToStringList();
    PasteParent = Parent;
    PasteContainer = Container;
    PasteFixedTarget = FixedPasteTarget();
    PasteSettings = PrototypeOptions;
  }
  void PasteMembers(TClassItem* C, TStrings& Strings, TPastePrototypeSettings*) override {
    Calls << QStringLiteral("members");
    Pasted = Strings.ToStringList();
    PasteParent = C;
    PasteTemplateImport = TemplateImport();
  }
  void CommentEntities(TList& Entities) override {
    TModuleEditBatch batch(*this);
    for (int i = 0; i < Entities.Count(); ++i) CommentEntity(static_cast<TCodeItem*>(Entities.Get(i)));
  }
  void DetectNewParamSignature(TParamWizardData& Data) override {
    Calls << QStringLiteral("detect ") + Data.NewParam;
  }
  void HandleParamWizardResult(TParamWizardData& Data, TProcItem* Proc) override;
  void HandleCreationalWizard(TCreationalWizardData& Data) override {
    Calls << QStringLiteral("creational %1").arg(Data.Selection().Count());
  }
  TMemberConversionOptions ConversionOptions() override { return Conversion; }

  QStringList Calls;
  QStringList Pasted;
  TCodeItemMask PastedMask = cimClass;
  TCodeItem* PasteParent = nullptr;
  TCodeItem* PasteContainer = nullptr;
  bool PasteFixedTarget = false;
  bool PasteTemplateImport = false;
  TPastePrototypeSettings* PasteSettings = nullptr;
  TMemberConversionOptions Conversion;
};

// Answers bus questions from a queue, in order, and records every question's text. A
// question with no answer left fails the test and gets its default.
class TQuestionScript {
public:
  TQuestionScript();
  ~TQuestionScript();
  TQuestionScript(const TQuestionScript&) = delete;
  TQuestionScript& operator=(const TQuestionScript&) = delete;

  void Answer(TModalResult Result, bool Checked = false) { FAnswers.push_back({Result, Checked}); }
  const QStringList& Questions() const { return FQuestions; }
  // The question's kind and buttons as last asked.
  const TQuestion& LastQuestion() const { return FLast; }
  const QStringList& Infos() const { return FInfos; }
  bool Exhausted() const { return FAnswers.empty(); }

private:
  std::deque<TQuestionAnswer> FAnswers;
  QStringList FQuestions;
  QStringList FInfos;
  TQuestion FLast;
  int FQuestionId = 0;
  int FInfoId = 0;
};

// Links fixture units of tests/data/editing/items to a TTestItemEditor, with the code model,
// the Delphi parser and the editing options and hooks at their defaults.
class ItemOperationsTest : public DelphiExplorerTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // Loads the fixture (marks applied) into a new link; its editor.
  TTestItemEditor& Open(const QString& FixtureName);
  // Loads lines given in the test.
  TTestItemEditor& OpenLines(const QStringList& Lines);
  TTestItemEditor& Editor() const;
  TTextModuleLink& Link() const { return *FLink; }
  TModuleItem* Module() const { return FLink->Module().get(); }
  // The first item of that name (and kind, unless ckNone) in the newest parse.
  TCodeItem* Find(const QString& Name, TCodeItemKind Kind = ckNone) const;
  // The buffer compared with "<fixture>.<case>.pas".
  ::testing::AssertionResult MatchesGolden(const QString& CaseName) const;
  QStringList BufferLines() const;

  QString FFixtureName;
  std::unique_ptr<TTextModuleLink> FLink;
};

}  // namespace kyx::test
