// Test support of the module editor's item operations: a module editor whose language parts
// (writer, paster, cutter) are simple stand-ins that record what they were given, a fixture
// that links a fixture unit to such an editor, and a scripted answerer for bus questions.
#pragma once

#include "Editing/KyxCreationalWizards.h"
#include "Editing/EditingHooks.h"
#include "Editing/EditingOptions.h"
#include "Editing/GoldenTextRunner.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/FakeDesignerInterfaces.h"
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "EditingTestSupport.h"
#include "Engine/CodeSnippets.h"
#include "Engine/PropLinks.h"
#include "Platform/Vcl/Clipbrd.h"
#include "Platform/Vcl/Dialogs.h"
#include "World/Kyx.Messaging.h"
#include "World/TextStrm.h"
#include "support/ExceptionMessages.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>

namespace kyx::test {

inline TList Items(std::initializer_list<TCodeItem*> List) {
  TList result;
  for (TCodeItem* item : List) result.Add(item);
  return result;
}

inline QString Joined(const QStringList& Lines) { return Lines.join(u'|'); }

// A golden-text case of the parts given; the options stay at their defaults.
inline TGoldenCase Golden(const QString& Name, std::function<void(TTextModuleLink& Link)> Command,
                          std::function<void(TScriptedAnswerer& Answerer)> Script = nullptr, bool ExpectAbort = false) {
  TGoldenCase result;
  result.Name = Name;
  result.Command = std::move(Command);
  result.Script = std::move(Script);
  result.ExpectAbort = ExpectAbort;
  return result;
}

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
  // Another parsed module declaring the type: LocatedModule, when not empty.
  bool LocateModuleContainingRefTypeName(const QString& RefTypeName, TCodeItems, QString& ModuleFileName) override {
    Calls << QStringLiteral("locate ") + RefTypeName;
    ModuleFileName = LocatedModule;
    return !LocatedModule.isEmpty();
  }
  void GetRefTypeAsCode(const QString& ModuleFileName, const QString& RefTypeName, TCodeItems,
                        TStrings* Buffer) override {
    Calls << QStringLiteral("code %1 %2").arg(ModuleFileName, RefTypeName);
    Buffer->Add(CopyMaskSignature(cimClassMembers, lanPascal));
    Buffer->Add(QStringLiteral("unit _Kv_Copy_Buffer_;"));
    Buffer->Add(QStringLiteral("\tprocedure Z;"));
  }

  QStringList Calls;
  QStringList Pasted;
  TCodeItemMask PastedMask = cimClass;
  TCodeItem* PasteParent = nullptr;
  TCodeItem* PasteContainer = nullptr;
  bool PasteFixedTarget = false;
  bool PasteTemplateImport = false;
  TPastePrototypeSettings* PasteSettings = nullptr;
  TMemberConversionOptions Conversion;
  QString LocatedModule;
};

// Records the questions of the message bus with their kind, buttons and check box (the
// scripted answerer answers them).
class TQuestionRecorder {
public:
  TQuestionRecorder();
  ~TQuestionRecorder();
  TQuestionRecorder(const TQuestionRecorder&) = delete;
  TQuestionRecorder& operator=(const TQuestionRecorder&) = delete;

  const QStringList& Questions() const { return FQuestions; }
  // The kind, buttons and check box of the last question.
  const TQuestion& LastQuestion() const { return FLast; }

private:
  QStringList FQuestions;
  TQuestion FLast;
  int FId = 0;
};

// Links fixture units of tests/data/editing/items (or given lines) to a TTestItemEditor, with
// everything a command needs at its defaults (see ModuleEditorTest), the property links and
// an empty in-memory clipboard.
class ItemOperationsTest : public ModuleEditorTest {
protected:
  void SetUp() override;
  void TearDown() override;

  using ModuleEditorTest::Link;
  // Loads the fixture (marks applied) into a new link; its editor.
  TTestItemEditor& Open(const QString& FixtureName);
  // Loads lines given in the test.
  TTestItemEditor& OpenLines(const QStringList& Lines);
  TTestItemEditor& Editor() const;
  TTextModuleLink& Link() const { return *CurrentLink(); }
  TModuleItem* Module() const { return CurrentLink()->Module().get(); }
  // The first item of that name (and kind, unless ckNone) in the newest parse.
  TCodeItem* Find(const QString& Name, TCodeItemKind Kind = ckNone) const;
  // The buffer compared with "<fixture>.<case>.pas".
  ::testing::AssertionResult MatchesGolden(const QString& CaseName) const;
  QStringList BufferLines() const;
  // The fixture's path below tests/data/editing.
  static QString ItemsFixture(const QString& FixtureName) { return QStringLiteral("items/") + FixtureName; }

  QString FFixtureName;
};

}  // namespace kyx::test
