/*
 * Parses Pascal fixture units, runs the contents tree builder over them, and turns trees, messages
 * and member rows into text that tests compare. ParseFile keeps the parse in Explorer and returns
 * its module; Outline builds a tree from such a module into a sink, sharing the reference host and
 * the display error item, which it clears at the start of a run. The plain scans give slow
 * reference results: ExpectPlacementOfThePlainScan outlines one module with both builders and
 * compares text and error flag. SetUp must have run first, since it makes the error item that
 * Outline writes to.
 */
#include "ExplorerBuildersTestSupport.h"

#include "Caches/ModuleCacheTestSupport.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/CodeItemModels.h"
#include "Engine/PropLinks.h"
#include "Engine/SourceLanguages.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"
#include "support/TempDir.h"

#include <QFileInfo>

#include <algorithm>

namespace kyx::test {

// Places the matching class and then, by recursion, its descendants, before looking for the next
// sibling. With the list TB(TA), TC(TB), TD(TA) and the name TA, it places TB, then TC below TB,
// then TD. Each match shortens the list, so the restarts at 0 come to an end.
void TPlainScanTreeBuilder::HandleAncestor(const QString& Name, TNode Parent) {
  TStringList& classes = Classes();
  int i = 0;
  while (i < classes.Count()) {
    auto* cls = static_cast<TClassItem*>(classes.Objects(i));
    if (!SameName(ReducedAncestor(cls), Name)) {
      ++i;
      continue;
    }
    // The class leaves the list before the recursion, so a class that is its own ancestor,
    // directly or through a circle, is not found a second time.
    classes.Delete(i);
    TNode node = CreateClassNode(Parent, cls);
    HandleAncestor(cls->RefTypeName(), node);
    // The recursion took descendants out anywhere in the list; the classes before i did not
    // match and still do not.
    i = 0;
  }
}

void PlainCheckPascalInheritance(TModuleItem* Module, TMessagesItem* Errors) {
  TCodeItemList types;
  Module->GetFilteredTypes(types, ClassKinds);
  // The walk below takes position in the list as declaration order. Items on the same line keep
  // their order, and those with a negative line sort to the front, where both loops skip them.
  std::stable_sort(types.begin(), types.end(),
                   [](const TCodeItem* A, const TCodeItem* B) { return A->LineNr() < B->LineNr(); });
  for (int t = static_cast<int>(types.size()) - 1; t >= 1; --t) {
    const TCodeItem* type = types[t];
    if (type->LineNr() < 0) continue;
    for (int e = t - 1; e >= 0; --e) {
      const auto* earlier = dynamic_cast<const TClassItem*>(types[e]);
      if (!earlier || earlier->LineNr() < 0 || earlier->Kind() != type->Kind()) continue;
      if (!Module->Language()->SameText(ReducedAncestorName(earlier), type->RefTypeName())) continue;
      Errors->AddMessage(QStringLiteral("%1 %2 declared before ancestor %3")
                             .arg(CodeItemDisplayName(earlier), earlier->Name(), type->Name()),
                         earlier->LineNr() + 1, 1, smtError);
    }
  }
}

// An item's own messages come before those of its children, depth first. A child of another type
// becomes null in the cast and so adds no lines.
QStringList MessageLines(const TMessagesItem* Messages) {
  QStringList lines;
  if (!Messages) return lines;
  for (int i = 0; i < Messages->MsgCount(); ++i) {
    const TMessageDetails* m = Messages->Messages(i);
    lines << QStringLiteral("%1:%2 %3 %4 [%5]")
                 .arg(m->LineNumber())
                 .arg(m->Column())
                 .arg(ErrorTypeStr(m->MessageType()), m->Message(), m->Category());
  }
  for (int i = 0; i < Messages->ChildCount(); ++i)
    lines << MessageLines(dynamic_cast<const TMessagesItem*>(Messages->Children(i)));
  return lines;
}

void ExplorerBuilderTest::SetUp() {
  DelphiExplorerTest::SetUp();
  InitializePropLinks();
  FDisplayErrors = TCodeItem::NewItem<TMessagesItem>();
}

void ExplorerBuilderTest::TearDown() {
  // The rows and reference items go first, while the module tree they were made from still exists.
  Details.Clear();
  Host.ClearReferenceItems();
  FDisplayErrors.reset();
  // The debug options and the cache are touched here only if CacheFixtureUnits changed them.
  if (FCacheMade) {
    SetCodeItemModel(nullptr);
    FinalizeModuleCaches();
    DebugOptions().SetCreateThread(true);
    DebugOptions().SetAppEvents(true);
  }
  FinalizeJarnexOpts();
  FinalizePropLinks();
  DelphiExplorerTest::TearDown();
}

TMessagesItem* ExplorerBuilderTest::DisplayErrors() { return FDisplayErrors.get(); }

TModuleItem* ExplorerBuilderTest::ParseFile(const QString& FileName) {
  TStringList lines;
  lines.SetText(LoadStringFromFile(FileName));
  Explorer = TDelphiModuleExplorer::Create();
  // The file name must be set before Refresh, because include files are looked up from it during
  // the parse.
  Explorer->Module()->SetFileName(QFileInfo(FileName).absoluteFilePath());
  Explorer->Refresh(&lines);
  return Explorer->Module();
}

TModuleItem* ExplorerBuilderTest::ParseFixture(const QString& Name) {
  return ParseFile(TestDataDir() + QStringLiteral("/explorer/") + Name);
}

void ExplorerBuilderTest::CacheFixtureUnits(const QStringList& Names) {
  DebugOptions().SetCreateThread(false);
  DebugOptions().SetAppEvents(false);
  TModuleCache::DefineModuleCacheClass([]() -> std::unique_ptr<TModuleCache> {
    return std::make_unique<TTextModuleCache>();
  });
  FCacheMade = true;
  // The cast holds because the factory defined just above makes a TTextModuleCache.
  auto& cache = static_cast<TTextModuleCache&>(*ModuleCache());
  for (const QString& name : Names)
    cache.AddParsed(QStringLiteral("/src/") + name,
                    LoadStringFromFile(TestDataDir() + QStringLiteral("/explorer/") + name));
}

QString ExplorerBuilderTest::Outline(TModuleItem* Module, const TOutlineOptions& Options, TOutlineNodeSink* Sink,
                                     bool* HierarchyErrors) {
  TOutlineNodeSink own;
  TOutlineNodeSink& sink = Sink ? *Sink : own;
  Host.ClearReferenceItems();
  FDisplayErrors->ClearMessages();
  auto hook = [this](TKyxCustomItemKind Kind, TClassKind ClassKind) { return Host.CreateReferenceItem(Kind, ClassKind); };
  std::unique_ptr<TClassTreeBuilder> builder =
      Options.PlainScans ? std::make_unique<TPlainScanTreeBuilder>(sink, hook, Module, nullptr)
                         : std::make_unique<TClassTreeBuilder>(sink, hook, Module, nullptr);
  builder->SetShowAncestors(Options.Ancestors);
  builder->SetShowInterfaceSupport(Options.Interfaces);
  builder->SetShowContainedRegions(Options.Regions);
  builder->SetQualifyNestedClasses(Options.Qualify);
  // The region information has to be current before RebuildTree, which reads it when regions are
  // shown.
  if (Options.Regions) Module->RefreshRegionInfo();
  builder->RebuildTree(Options.Mode);
  builder->InsertModuleSections();
  builder->ShowInternalErrors(FDisplayErrors.get());
  if (Explorer) builder->InsertModuleErrors(Explorer->Errors());
  builder->AddSearchResults();
  if (HierarchyErrors) *HierarchyErrors = builder->HierarchyErrors();
  return sink.Text();
}

void ExplorerBuilderTest::ExpectPlacementOfThePlainScan(TModuleItem* Module) {
  for (bool references : {false, true}) {
    // Ancestors, interfaces and regions are switched together, so the two rounds compare a bare
    // tree and one with all three kinds of extra nodes.
    TOutlineOptions options{dmHierarchy, references, references, references, true, false};
    bool keyedErrors = false;
    bool plainErrors = false;
    const QString keyed = Outline(Module, options, nullptr, &keyedErrors);
    options.PlainScans = true;
    const QString plain = Outline(Module, options, nullptr, &plainErrors);
    EXPECT_EQ(keyed.toStdString(), plain.toStdString()) << "references " << references;
    EXPECT_EQ(keyedErrors, plainErrors) << "references " << references;
  }
}

QStringList ExplorerBuilderTest::RowTable(const TDisplayCache& Details, bool WithKindOrder) {
  QStringList rows;
  for (int i = 0; i < Details.Count(); ++i) {
    const TCacheItem* row = Details.Rows(i);
    QString mark;
    if (row->NestingLevel > 0)
      mark = QString(row->NestingLevel, u'>');
    else if (row->Nested)
      mark = QStringLiteral("+");
    // A row named Draw at nesting level 2 with images 1, 2 and 3 reads ">>Draw k1 v2 i3".
    QString line = QStringLiteral("%1%2 k%3 v%4 i%5").arg(mark, row->Text).arg(row->KindImage).arg(row->VisIndex).arg(row->InfoIndex);
    if (WithKindOrder) line += QStringLiteral(" o%1").arg(int(row->KindOrder));
    rows << line;
  }
  return rows;
}

// Sets the filter's properties one by one, so nothing a test changed earlier in these settings
// carries over. A null Parent gives no content kind and no module.
void ExplorerBuilderTest::DefaultFilter(TCodeItem* Parent) {
  Filter.SetClassMemFilter(TCodeItems{ckField, ckMethod, ckProperty, ckEvent, ckResClause});
  Filter.SetCurContent(Parent ? Parent->Kind() : ckNone);
  Filter.SetCurCustomKind(xckNone);
  Filter.SetDesignerClassType(mctNoComponent);
  Filter.SetDsgnInterface(nullptr);
  Filter.SetVisiblities(AllVisibilities);
  Filter.SetHideComponents(false);
  Filter.SetHideControls(false);
  Filter.SetHideEventHandlers(false);
  Filter.SetHideRegions(false);
  Filter.SetMemberSearchText(QString());
  Filter.SetModule(Parent ? Parent->GetParentModule() : nullptr);
  Filter.SetRearrangeMode(xrmDisabled);
  Filter.SetShowAccessors(true);
  Filter.SetShowContainers(true);
  Filter.SetShowLocalProcs(true);
  Filter.SetShowTypes(true);
  Filter.SetShowUnhandledTypes(true);
  Filter.SetUnmovableItems(TCodeItems{ckCodeSection, ckVisibility});
}

}  // namespace kyx::test
