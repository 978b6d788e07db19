// Test support of the entity insight bar: the stand-in IDE with the trackers started on the
// fixture unit, a recording controller registered as the process-wide one, and a recording
// editor and provider for the bar's attributes.
#pragma once

#include "IDEExplorer/DelphiIDE/TopModuleTrackerTestSupport.h"

#include "Common/KvEngineDefs.h"
#include "Editing/ModuleEditors.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/EntityInsight/EntityInsightAPI.h"
#include "Platform/Rtl/Classes.h"

#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <map>
#include <vector>

namespace kyx::test {

// Lines (1-based, as the stand-in host's cursor counts them) of tests/data/delphiide/EntitySignatures.pas.
constexpr int FixtureOuterLine = 9;
constexpr int FixtureCountFieldLine = 17;
constexpr int FixtureDoItDeclLine = 20;
constexpr int FixtureOtherDeclLine = 21;
constexpr int FixtureCountPropertyLine = 23;
constexpr int FixtureDoItImplLine = 49;
constexpr int FixtureBlankLine = 25;

// Records what providers report and which provider is current.
class TRecordingController final : public IEntityInsightController {
public:
  TEntityInsightProviderPtr GetInsightProvider() override {
    return Current ? Current : NullEntityInsightProvider();
  }
  bool IsActiveControlEntityInsight() override { return false; }
  void ReleaseInsightProvider(const TEntityInsightProviderPtr& Provider) override {
    if (Provider == Current) Current.reset();
  }
  void SetInsightProvider(const TEntityInsightProviderPtr& Value) override {
    ++SetCount;
    Current = Value;
  }
  void UpdateEntityInsight(const TEntityInsightProviderPtr& Provider, TList* Selection, bool Undetermined) override {
    TReport R;
    R.Provider = Provider.get();
    R.Undetermined = Undetermined;
    for (int i = 0; Selection && i < Selection->Count(); ++i) R.Items.push_back(static_cast<TCodeItem*>(Selection->Get(i)));
    Reports.push_back(R);
  }

  struct TReport {
    IEntityInsightProvider* Provider = nullptr;
    bool Undetermined = false;
    std::vector<TCodeItem*> Items;
  };
  TEntityInsightProviderPtr Current;
  std::vector<TReport> Reports;
  int SetCount = 0;
};

// The names of method directives, in ordinal order ("#<n>" for those the bar never changes).
inline QString DirectivesText(const TMethodDirectives& Directives) {
  static const std::map<TMethodDirective, const char*> Names{
      {pdOverload, "overload"}, {pdVirtual, "virtual"},  {pdDynamic, "dynamic"}, {pdAbstract, "abstract"},
      {pdMessage, "message"},   {pdOverride, "override"}, {pdStatic, "static"},   {pdClassMethod, "class"}};
  QStringList Result;
  Directives.ForEach([&](TMethodDirective D) {
    const auto It = Names.find(D);
    Result << (It != Names.end() ? QString::fromLatin1(It->second) : QStringLiteral("#%1").arg(int(D)));
  });
  return QLatin1Char('{') + Result.join(QLatin1Char(',')) + QLatin1Char('}');
}

inline QString HintDirectivesText(THintDirectives Directives) {
  QStringList Result;
  Directives.ForEach([&](THintDirective D) { Result << HintDirectiveToString(D); });
  return QLatin1Char('{') + Result.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Records the bar's changes: the operation, the number of selected items and the arguments.
class TRecordingInsightEditor final : public TNullModuleEditor, public IEntityInsightEditor {
public:
  bool IsNull() const override { return false; }
  void AddImplementationSnippet(TList* Selection, const QString& SnippetName) override {
    Calls << QStringLiteral("AddImplementationSnippet(%1, %2)").arg(Count(Selection)).arg(SnippetName);
  }
  void ChangeCallConvention(TList* Selection, TCallConvention CallConvention) override {
    Calls << QStringLiteral("ChangeCallConvention(%1, %2)").arg(Count(Selection)).arg(CallConventionStr(CallConvention));
  }
  void ChangeFieldKind(TList* Selection, TFieldKind FieldKind) override {
    Calls << QStringLiteral("ChangeFieldKind(%1, %2)").arg(Count(Selection)).arg(FieldKindStr(FieldKind));
  }
  void ChangeHintDirectives(TList* Selection, THintDirectives HintDirectives) override {
    Calls << QStringLiteral("ChangeHintDirectives(%1, %2)").arg(Count(Selection)).arg(HintDirectivesText(HintDirectives));
  }
  void ChangeMethodDirectives(TList* Selection, const TMethodDirectives& Directives,
                              const TMethodDirectives& Mask) override {
    Calls << QStringLiteral("ChangeMethodDirectives(%1, %2, %3)")
                 .arg(Count(Selection))
                 .arg(DirectivesText(Directives), DirectivesText(Mask));
  }
  void ChangeParameters(TList* Selection, TParamWizardData* Data) override {
    Calls << QStringLiteral("ChangeParameters(%1, %2)").arg(Count(Selection)).arg(Data ? Data->Params : QStringLiteral("nil"));
  }
  void ChangeTypeName(TList* Selection, const QString& TypeName) override {
    Calls << QStringLiteral("ChangeTypeName(%1, %2)").arg(Count(Selection)).arg(TypeName);
  }
  void ChangeVisibility(TList* Selection, TVisibility Visibility) override {
    Calls << QStringLiteral("ChangeVisibility(%1, %2)").arg(Count(Selection)).arg(VisibilityStr(Visibility));
  }
  void RenameItem(TCodeItem* Item, const QString& OldName, const QString& NewName) override {
    Renamed = Item;
    Calls << QStringLiteral("RenameItem(%1, %2)").arg(OldName, NewName);
  }

  QStringList Calls;
  TCodeItem* Renamed = nullptr;

private:
  static int Count(TList* Selection) { return Selection ? Selection->Count() : -1; }
};

// A provider with a recording editor; its validation accepts everything unless told otherwise,
// and its navigation context is a list the test fills.
class TRecordingProvider final : public IEntityInsightProvider {
public:
  void BeforeEdit() override { ++BeforeEdits; }
  IEntityInsightEditor* GetEditor() override { return &Editor; }
  TInsightProviderType GetInsightProviderType() override { return Type; }
  TKyxModuleLink* GetModuleLink() override { return Link; }
  void GetNavigationContext(TList* List) override {
    for (TCodeItem* Item : Navigation) List->Add(Item);
  }
  void ValidateSelection(TList* Selection) override {
    ++Validations;
    if (Validate) Validate(Selection);
  }

  TRecordingInsightEditor Editor;
  TInsightProviderType Type = iptExplorerMembers;
  TKyxModuleLink* Link = nullptr;
  std::vector<TCodeItem*> Navigation;
  std::function<void(TList*)> Validate;
  int BeforeEdits = 0;
  int Validations = 0;
};

// The stand-in IDE with both trackers started and a recording controller registered.
class EntityInsightTestBase : public TopModuleTrackerTestBase {
 protected:
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    FSavedHidden = JarnexOptions()->HiddenToolbars();
    CurrentEntityTrackerStartUp();
    Controller = std::make_shared<TRecordingController>();
    SetEntityInsightController(Controller);
  }
  void TearDown() override {
    SetEntityInsightController(nullptr);
    Controller.reset();
    FinalizeEntityInsightAPI();
    CurrentEntityTrackerShutDown();
    JarnexOptions()->SetHiddenToolbars(FSavedHidden);
    TopModuleTrackerTestBase::TearDown();
  }

  // Puts the cursor of the buffer's view on a 1-based line and column.
  static void MoveCursor(const std::shared_ptr<ota::IOTAEditBuffer>& Buffer, int Line, int Col = 5) {
    ota::TOTAEditPos Pos;
    Pos.Line = Line;
    Pos.Col = Col;
    Buffer->TopView()->SetCursorPos(Pos);
  }
  // Runs the event loop for Ms milliseconds, letting it go idle (block) in between.
  static void RunIdle(int Ms = 20) {
    QEventLoop Loop;
    QTimer::singleShot(Ms, &Loop, &QEventLoop::quit);
    Loop.exec();
  }
  TKyxModuleLink* Link() { return TopModuleTracker()->ModuleLink(); }
  TModuleItem* Module() { return Link()->GetModule(); }
  // The item named Name below the module, depth first (the declaration before the
  // implementation).
  TCodeItem* Find(const QString& Name, TCodeItem* From = nullptr) {
    TCodeItem* Root = From ? From : Module();
    for (int i = 0; Root && i < Root->ChildCount(); ++i) {
      TCodeItem* Child = Root->Children(i);
      if (Child->Name() == Name) return Child;
      if (TCodeItem* Found = Find(Name, Child)) return Found;
    }
    return nullptr;
  }
  // The innermost item at a 1-based line of the fixture (column 5).
  TCodeItem* AtLine(int Line) { return Module()->LineColumnToItem(Line - 1, 4); }

  std::shared_ptr<TRecordingController> Controller;

 private:
  TKyxToolbars FSavedHidden;
};

}  // namespace kyx::test
