/*
 * Builds the tree of details for one selected unit (its errors, the units it uses, the units that
 * use it or its cycles) and keeps the history of visited units. RebuildDetails drives each build:
 * it clears the tree, adds the root, lets the subclass fill it in HandleRoot and then has the
 * caption set from the finished tree. Unit builders add nodes through AddUnit, which makes later
 * appearances of a unit links to the first, so cyclic uses still give a finite tree. Deep trees
 * are walked with explicit stacks instead of recursion.
 */
#include "UnitDeps/Kyx.Depgraf.Details.h"

#include "Platform/Rtl/SysUtils.h"

namespace kyx {

namespace {

// Format fills the placeholders in argument order, so a changed text must keep their order and
// types: the "direct" count comes before the "total" one.
const QString SNoSourceFound = QStringLiteral("%s (no source found)");
const QString SUnitInFile = QStringLiteral("%s in %s");
const QString SErrorsCaption = QStringLiteral(" Errors: %d");
const QString SUsesCaption = QStringLiteral(" Directly using %d units");
const QString SUsedByTotalCaption = QStringLiteral(" Used by: direct %d; total %d");
const QString SUsedByCaption = QStringLiteral(" Directly used by: %d units");
const QString SCyclesCaption = QStringLiteral("\"%s\" is participating in %d cycles");
const QString SNoCyclesUnit = QStringLiteral("Cyclic uses relations");

}  // namespace

// --- TDetailsNode ----------------------------------------------------------------------------

TDetailsNode::TDetailsNode(TDetailsNode* AParent, const QString& AText, int AImageIndex)
    : FParent(AParent), FText(AText), FImageIndex(AImageIndex) {}

TDetailsNode::~TDetailsNode() { FreeChildren(FChildren); }

// For a node A with a child B, A is popped, B moves to the pending list and A dies childless; then
// B gets its turn. Destructors thus never nest deeper than one level.
void TDetailsNode::FreeChildren(std::vector<std::unique_ptr<TDetailsNode>>& Children) {
  // A tree may be as deep as the unit count: take every subtree apart from the bottom instead
  // of letting each node free its children.
  std::vector<std::unique_ptr<TDetailsNode>> pending = std::move(Children);
  Children.clear();
  while (!pending.empty()) {
    std::unique_ptr<TDetailsNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->FChildren) pending.push_back(std::move(child));
    // The moves above leave null pointers in the vector. Without this call the node's destructor
    // would hand them to FreeChildren, which dereferences each entry.
    node->FChildren.clear();
  }
}

// The vector holds pointers, so the returned node keeps its address when more siblings are added.
// The index is taken after the insertion: the third child gets 2.
TDetailsNode* TDetailsNode::AddChild(const QString& Text, int ImageIndex) {
  FChildren.push_back(std::make_unique<TDetailsNode>(this, Text, ImageIndex));
  FChildren.back()->FIndex = Count() - 1;
  return FChildren.back().get();
}

// A link carries no module of its own, which is why AddUnit sets the module first and the link
// after it. Passing null removes the link but does not bring the module back.
void TDetailsNode::SetLinkTarget(TDetailsNode* Value) {
  FLinkTarget = Value;
  if (Value) FModule = nullptr;
}

// --- TDetailsTree ----------------------------------------------------------------------------

TDetailsTree::TDetailsTree() = default;

TDetailsTree::~TDetailsTree() { TDetailsNode::FreeChildren(FItems); }

// Node pointers held elsewhere, link targets included, are invalid after this.
void TDetailsTree::Clear() { TDetailsNode::FreeChildren(FItems); }

TDetailsNode* TDetailsTree::AddRoot(const QString& Text, int ImageIndex) {
  FItems.push_back(std::make_unique<TDetailsNode>(nullptr, Text, ImageIndex));
  FItems.back()->FIndex = Count() - 1;
  return FItems.back().get();
}

// Counts the roots too: a root with two children, one of which has a child, gives 4.
int TDetailsTree::TotalCount() const {
  int total = 0;
  std::vector<const TDetailsNode*> pending;
  for (const auto& item : FItems) pending.push_back(item.get());
  while (!pending.empty()) {
    const TDetailsNode* node = pending.back();
    pending.pop_back();
    ++total;
    for (int i = 0; i < node->Count(); ++i) pending.push_back(node->Items(i));
  }
  return total;
}

// Only the call that brings the count from 1 to 0 notifies, so nested updates report one change. A
// call without an open update does nothing.
void TDetailsTree::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0 && OnChange) OnChange();
}

// --- TDetailsBuilder -------------------------------------------------------------------------

TDetailsBuilder::TDetailsBuilder(TUnitDependencyAnalyzer* AAnalyzer, TDetailsTree* ATreeView,
                                 const TDetailsOptions& AOptions)
    : FAnalyzer(AAnalyzer), FTreeview(ATreeView), FOptions(AOptions) {
  KYX_ASSERT(FAnalyzer != nullptr, "Details builder without analyzer");
  KYX_ASSERT(FTreeview != nullptr, "Details builder without tree");
}

TDetailsBuilder::~TDetailsBuilder() = default;

// FModule is set first because the steps below read it through Module(). A null module leaves the
// tree empty, but the caption is still renewed.
void TDetailsBuilder::RebuildDetails(TDependencyModule* Module) {
  FModule = Module;
  FTreeview->BeginUpdate();
  try {
    FTreeview->Clear();
    if (Module) {
      const bool found = !Module->FileNotFound();
      TDetailsNode* root =
          FTreeview->AddRoot(found ? Format(SUnitInFile, {Module->ModuleIdent(), Module->FileName()})
                                   : Format(SNoSourceFound, {Module->ModuleIdent()}),
                             Image(found ? diUnitFound : diUnitNotFound));
      root->SetModule(Module);
      HandleRoot(root, Module);
    }
    // Comes after HandleRoot, since the captions count the children that it added.
    UpdateHeaderCaptions();
  } catch (...) {
    // Closes the update on failure too; otherwise the count would stay raised and later changes
    // would go unreported.
    FTreeview->EndUpdate();
    throw;
  }
  FTreeview->EndUpdate();
}

int TDetailsBuilder::TopLevelNodeCount() const {
  const TDetailsNode* root = FTreeview->First();
  return root ? root->Count() : 0;
}

QString TDetailsBuilder::NamedUnit(const TDetailsNode* Selected) const {
  if (!Selected) return QString();
  // One step is enough: links point to the first node of a unit, which is no link itself. The step
  // comes before the root check because the target may be the root.
  if (Selected->IsLink()) Selected = Selected->LinkTarget();
  // The root's text also names the file (or says that there is none): take its module's name.
  if (!Selected->Parent() && Selected->Module()) return Selected->Module()->ModuleIdent();
  return Selected->Text();
}

// --- TErrorsBuilder --------------------------------------------------------------------------

QString TErrorsBuilder::NamedUnit(const TDetailsNode*) const { return TDetailsBuilder::NamedUnit(TreeView()->First()); }

// Each message becomes a direct child of the root, so the top-level count in the caption is the
// number of errors. These nodes name no unit, hence the NamedUnit override that answers with the
// root's.
void TErrorsBuilder::HandleRoot(TDetailsNode* Root, TDependencyModule* Module) {
  const TStringList& errors = *Module->Errors();
  for (int i = 0; i < errors.Count(); ++i) Root->AddChild(errors.Get(i), Image(diErrorMessage));
}

void TErrorsBuilder::UpdateHeaderCaptions() { SetCaption(Format(SErrorsCaption, {TopLevelNodeCount()})); }

// --- TUnitDetailsBuilder ---------------------------------------------------------------------

TUnitDetailsBuilder::TUnitDetailsBuilder(TUnitDependencyAnalyzer* AAnalyzer, TDetailsTree* ATreeView,
                                         const TDetailsOptions& AOptions)
    : TDetailsBuilder(AAnalyzer, ATreeView, AOptions), FShowIndirectUnits(AOptions.ShowIndirectRelations) {}

TUnitDetailsBuilder::~TUnitDetailsBuilder() = default;

// The root is among the handled units and is taken off again. If B uses A and C uses B, the tree
// for A has handled three units and the result is 2.
int TUnitDetailsBuilder::IndirectReferencedCount() const {
  return Module() && FHandledCount > 0 ? FHandledCount - 1 : 0;  // the count of the last tree with a root
}

bool TUnitDetailsBuilder::IsModuleDisplayed(const TDependencyModule*) const { return true; }

void TUnitDetailsBuilder::HandleRoot(TDetailsNode* Root, TDependencyModule* Module) {
  const TUnitDependencyAnalyzer& analyzer = *Analyzer();
  FModules.clear();
  FModules.reserve(static_cast<size_t>(analyzer.UnitCount()));
  // Maps each unit name to its position once per build, so that ModuleIndex need not scan the unit
  // list. For equal names the first position stays.
  for (int i = 0; i < analyzer.UnitCount(); ++i) FModules.emplace(analyzer.Units(i)->ModuleIdent(), i);
  FHandled.clear();
  // Entered before any child, so that a cycle leading back to the root ends in a link to it.
  FHandled.emplace(Module->ModuleIdent(), Root);
  try {
    AddChildren(Root);
  } catch (...) {
    // The maps serve this build only: FHandled points at nodes that the next Clear frees, and the
    // unit positions hold only for the present analysis.
    FHandled.clear();
    FModules.clear();
    throw;
  }
  FHandledCount = static_cast<int>(FHandled.size());
  FHandled.clear();
  FModules.clear();
}

// Gives -1 for an unknown name, and for every name outside HandleRoot, when the map is empty.
int TUnitDetailsBuilder::ModuleIndex(QStringView UnitName) const {
  const auto it = FModules.find(UnitName);
  return it != FModules.end() ? it->second : -1;
}

// Adds all children of a node before going down into the first of them. If A uses B and C, and B
// uses C, then C's full node sits under A and the one under B is a link.
void TUnitDetailsBuilder::AddChildren(TDetailsNode* Node) {
  struct TFrame {
    TDetailsNode* Node;
    int Next;  // the next new child whose children are added
    int End;
  };
  std::vector<TFrame> stack;
  auto expand = [&](TDetailsNode* N) {
    // Links are not expanded, so the uses of a unit are listed once, however many nodes it has.
    if (N->IsLink() || !N->Module() || !IsModuleDisplayed(N->Module())) return;
    const int first = N->Count();
    AddModuleChildren(N, N->Module());
    // Without indirect units nothing is pushed, and the tree ends at the root's children.
    if (FShowIndirectUnits) stack.push_back(TFrame{N, first, N->Count()});
  };
  expand(Node);
  while (!stack.empty()) {
    TFrame& top = stack.back();
    if (top.Next == top.End) {
      stack.pop_back();
      continue;
    }
    // The call may push a frame and move the stack's storage, which makes "top" invalid. Next is
    // therefore advanced before the call, and "top" is not used after it.
    expand(top.Node->Items(top.Next++));
  }
}

void TUnitDetailsBuilder::AddUnit(TDetailsNode* Parent, bool IsPublic, const QString& UnitName) {
  const int index = ModuleIndex(UnitName);
  if (index < 0) return;
  TDependencyModule* module = Analyzer()->Units(index);
  if (!IsModuleDisplayed(module)) return;
  TDetailsNode* node = Parent->AddChild(UnitName, Image(IsPublic ? diPublicUse : diPrivateUse));
  node->SetModule(module);
  // The insertion fails when the unit already has a node and then yields that earlier entry. The
  // new node keeps its own public or private image, as that describes this relation and not the
  // unit.
  const auto handled = FHandled.emplace(module->ModuleIdent(), node);
  if (!handled.second) node->SetLinkTarget(handled.first->second);
}

// --- TUsesBuilder ----------------------------------------------------------------------------

TUsesBuilder::TUsesBuilder(TUnitDependencyAnalyzer* AAnalyzer, TDetailsTree* ATreeView, const TDetailsOptions& AOptions)
    : TUnitDetailsBuilder(AAnalyzer, ATreeView, AOptions), FFoundOnly(AOptions.FoundUnitsOnly) {}

void TUsesBuilder::UpdateHeaderCaptions() { SetCaption(Format(SUsesCaption, {TopLevelNodeCount()})); }

void TUsesBuilder::AddModuleChildren(TDetailsNode* Node, TDependencyModule* Module) {
  const TStrings& intf = Module->IntfUses();
  for (int i = 0; i < intf.Count(); ++i) AddUnit(Node, true, intf.Get(i));
  const TStrings& imp = Module->ImpUses();
  for (int i = 0; i < imp.Count(); ++i) AddUnit(Node, false, imp.Get(i));
}

// Asked both before a node is added and before it is expanded, so with this option a root without
// a file gets no children either.
bool TUsesBuilder::IsModuleDisplayed(const TDependencyModule* Module) const {
  return !(FFoundOnly && Module->FileNotFound());
}

// --- TDependenciesBuilder --------------------------------------------------------------------

TDependenciesBuilder::TDependenciesBuilder(TUnitDependencyAnalyzer* AAnalyzer, TDetailsTree* ATreeView,
                                           const TDetailsOptions& AOptions)
    : TUnitDetailsBuilder(AAnalyzer, ATreeView, AOptions) {}

TDependenciesBuilder::~TDependenciesBuilder() = default;

void TDependenciesBuilder::HandleRoot(TDetailsNode* Root, TDependencyModule* Module) {
  // The last build left the flag set with the table emptied, so without this reset
  // AddModuleChildren would index an empty vector.
  FUsersBuilt = false;
  try {
    TUnitDetailsBuilder::HandleRoot(Root, Module);
  } catch (...) {
    FUsers.clear();
    throw;
  }
  FUsers.clear();
}

void TDependenciesBuilder::AddModuleChildren(TDetailsNode* Node, TDependencyModule* Module) {
  const TUnitDependencyAnalyzer& analyzer = *Analyzer();
  const int index = ModuleIndex(Module->ModuleIdent());
  // The name may be unknown, or belong to a different module object in the list; the table built
  // below is indexed by list position and cannot answer for either.
  if (index < 0 || analyzer.Units(index) != Module) {
    // A module the analyzer does not hold.
    TStringList intf;
    TStringList imp;
    analyzer.GetDependencies(Module->ModuleIdent(), intf, imp);
    for (int i = 0; i < intf.Count(); ++i) AddUnit(Node, true, intf.Get(i));
    for (int i = 0; i < imp.Count(); ++i) AddUnit(Node, false, imp.Get(i));
    return;
  }
  if (!FUsersBuilt) {
    // One pass over all uses lists answers GetDependencies for every module of the tree;
    // asking the analyzer per node would scan every unit once per node.
    FUsers.assign(static_cast<size_t>(analyzer.UnitCount()), TUsers{});
    // Turns the uses lists around: if unit 0 names unit 1 in its interface part, 0 is added to the
    // public users of 1. Users end up in unit-list order.
    for (int i = 0; i < analyzer.UnitCount(); ++i) {
      const TDependencyModule* user = analyzer.Units(i);
      const TStrings& intf = user->IntfUses();
      for (int k = 0; k < intf.Count(); ++k) {
        const int used = ModuleIndex(intf.Get(k));
        if (used >= 0) FUsers[static_cast<size_t>(used)].Public.push_back(i);
      }
      const TStrings& imp = user->ImpUses();
      for (int k = 0; k < imp.Count(); ++k) {
        const int used = ModuleIndex(imp.Get(k));
        if (used >= 0) FUsers[static_cast<size_t>(used)].Private.push_back(i);
      }
    }
    FUsersBuilt = true;
  }
  const TUsers& users = FUsers[static_cast<size_t>(index)];
  for (const int user : users.Public) AddUnit(Node, true, analyzer.Units(user)->ModuleIdent());
  for (const int user : users.Private) AddUnit(Node, false, analyzer.Units(user)->ModuleIdent());
}

// With B and C using A, and D using B, the caption for A shows direct 2 and total 3. The total
// counts distinct units, as links add nothing to it.
void TDependenciesBuilder::UpdateHeaderCaptions() {
  if (Options().ShowIndirectRelations)
    SetCaption(Format(SUsedByTotalCaption, {TopLevelNodeCount(), IndirectReferencedCount()}));
  else
    SetCaption(Format(SUsedByCaption, {TopLevelNodeCount()}));
}

// --- TCycleBuilder ---------------------------------------------------------------------------

void TCycleBuilder::HandleRoot(TDetailsNode* Root, TDependencyModule* Module) {
  // The finder calls EmitCycle for each path, which adds one branch under the root, so the
  // top-level count is the number of cycles.
  TTreeCycleFinder finder(Analyzer(), ImgMap(), Root, TreeView());
  finder.FindCycles(Module);
  FRootUnit = Module->ModuleIdent();
}

void TCycleBuilder::UpdateHeaderCaptions() {
  if (!Module()) {
    FRootUnit.clear();
    SetCaption(SNoCyclesUnit);
    return;
  }
  SetCaption(Format(SCyclesCaption, {FRootUnit, TopLevelNodeCount()}));
}

// --- TTreeCycleFinder ------------------------------------------------------------------------

TTreeCycleFinder::TTreeCycleFinder(TUnitDependencyAnalyzer* AAnalyzer, const TDetailsImageMap& AImgMap,
                                   TDetailsNode* ARootNode, TDetailsTree* ATreeview)
    : TModuleCycleFinder2(AAnalyzer), FImgMap(AImgMap), FRootNode(ARootNode), FTreeview(ATreeview) {
  KYX_ASSERT(FRootNode != nullptr, "Cycle finder without root node");
}

void TTreeCycleFinder::EmitCycle() {
  TDetailsNode* parent = FRootNode;
  // Starts at 1 because the first path entry is the root, which already has its node. The path
  // A,B,A becomes B below the root and A below B; branches with a common beginning are not merged.
  for (int i = 1; i < ScanCount(); ++i) {
    const TModuleUsesItem& item = ScanPath(i);
    parent = parent->AddChild(item.Module->ModuleIdent(), FImgMap[item.IsPublic ? diPublicUse : diPrivateUse]);
  }
}

// --- TNavigationStack ------------------------------------------------------------------------

void TNavigationStack::Navigate(const QString& UnitName) {
  // Going to the current entry leaves the history alone but still notifies. Otherwise the entries
  // ahead are dropped: with A, B, C and B current, going to D gives A, B, D.
  if (FPosition < 0 || FPosition >= Count() || !SameText(Get(FPosition), UnitName)) {
    while (Count() - 1 > FPosition) Delete(Count() - 1);
    // An empty entry at the end is replaced, not kept. The entry before it may then equal the new
    // name and is reused: A and an empty entry, followed by A, leave just A.
    if (FPosition >= 0 && Count() > 0 && Last().isEmpty()) Delete(Count() - 1);
    if (Count() == 0 || !SameText(Last(), UnitName)) Add(UnitName);
    FPosition = Count() - 1;
  }
  DoNavigate(UnitName);
}

// Only the position moves; the entries stay, so that Forward can return to them.
void TNavigationStack::Back() {
  if (!CanGoBackward()) return;
  --FPosition;
  DoNavigate(Get(FPosition));
}

void TNavigationStack::Forward() {
  if (!CanGoForward()) return;
  ++FPosition;
  DoNavigate(Get(FPosition));
}

// No entry is current at -1, and the handler is not called.
void TNavigationStack::Clear() {
  TStringList::Clear();
  FPosition = -1;
}

void TNavigationStack::Assign(const TPersistent* Source) {
  TStringList::Assign(Source);  // clears first: the position is -1
  // Another history brings its position along; from a plain list only the entries come, with none
  // current.
  if (const auto* other = dynamic_cast<const TNavigationStack*>(Source)) FPosition = other->FPosition;
}

// Called after the list and position are updated, so a handler already sees the new state.
void TNavigationStack::DoNavigate(const QString& UnitName) {
  if (OnNavigate) OnNavigate(UnitName);
}

}  // namespace kyx
