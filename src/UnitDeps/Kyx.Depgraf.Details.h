// The details of one unit of a dependency analysis as trees: the units it uses, the units that
// use it, its cycles and its error messages; and the back/forward history of explored units.
//
// The builders fill a small tree of their own (TDetailsTree) that a view shows. A unit that
// occurs more than once in one tree is shown in full only at its first place and as a link to
// that node elsewhere, so that large and cyclic graphs give finite trees.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "UnitDeps/DepAnalyzers.h"
#include "UnitDeps/UnitNameMaps.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kyx {

// --- the tree --------------------------------------------------------------------------------

// One node: a text, an image index and its data: the module of a unit node, or for a link node
// the node it links to (error messages and cycle paths carry nothing).
class TDetailsNode {
public:
  TDetailsNode(TDetailsNode* AParent, const QString& AText, int AImageIndex);
  // Frees the whole subtree without recursion.
  ~TDetailsNode();
  TDetailsNode(const TDetailsNode&) = delete;
  TDetailsNode& operator=(const TDetailsNode&) = delete;

  // Appends a child and returns it.
  TDetailsNode* AddChild(const QString& Text, int ImageIndex);

  const QString& Text() const { return FText; }
  int ImageIndex() const { return FImageIndex; }
  TDetailsNode* Parent() const { return FParent; }
  int Count() const { return static_cast<int>(FChildren.size()); }
  TDetailsNode* Items(int Index) const { return FChildren.at(static_cast<size_t>(Index)).get(); }
  // The position among the parent's children (or among the tree's top-level nodes).
  int Index() const { return FIndex; }

  TDependencyModule* Module() const { return FModule; }
  void SetModule(TDependencyModule* Value) { FModule = Value; }
  TDetailsNode* LinkTarget() const { return FLinkTarget; }
  // Makes the node a link to Value (its data is then that node, no module).
  void SetLinkTarget(TDetailsNode* Value);
  bool IsLink() const { return FLinkTarget != nullptr; }

private:
  friend class TDetailsTree;
  static void FreeChildren(std::vector<std::unique_ptr<TDetailsNode>>& Children);

  TDetailsNode* FParent;
  QString FText;
  int FImageIndex;
  int FIndex = 0;
  TDependencyModule* FModule = nullptr;
  TDetailsNode* FLinkTarget = nullptr;
  std::vector<std::unique_ptr<TDetailsNode>> FChildren;
};

// The nodes of one details view. A builder makes at most one top-level node, the root.
class TDetailsTree {
public:
  TDetailsTree();
  ~TDetailsTree();
  TDetailsTree(const TDetailsTree&) = delete;
  TDetailsTree& operator=(const TDetailsTree&) = delete;

  void Clear();
  TDetailsNode* AddRoot(const QString& Text, int ImageIndex);
  int Count() const { return static_cast<int>(FItems.size()); }
  TDetailsNode* Items(int Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
  // The first top-level node, or nullptr.
  TDetailsNode* First() const { return FItems.empty() ? nullptr : FItems.front().get(); }
  // Every node of the tree.
  int TotalCount() const;

  // A view shows the tree anew when the outermost EndUpdate tells OnChange.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  std::function<void()> OnChange;

private:
  std::vector<std::unique_ptr<TDetailsNode>> FItems;
  int FUpdateCount = 0;
};

// --- options ---------------------------------------------------------------------------------

// The six images of the details views, as positions in TDetailsImageMap.
enum TDetailsImage : uint8_t {
  diUnitFound,
  diUnitNotFound,
  diPublicUse,
  diPrivateUse,
  diUnitWithErrors,
  diErrorMessage
};
// The image index of each TDetailsImage.
using TDetailsImageMap = std::array<int, 6>;

// What the analyzer frame hands to a builder when it creates it.
struct TDetailsOptions {
  // "Show indirect relations": the uses and used-by trees go on below the root's children.
  bool ShowIndirectRelations = false;
  // "Found units only": the uses tree leaves out units without source.
  bool FoundUnitsOnly = false;
  TDetailsImageMap ImgMap{{0, 1, 2, 3, 4, 5}};
};

// --- builders --------------------------------------------------------------------------------

class TDetailsBuilder : public TObject {
public:
  // The analyzer and the tree are not owned.
  TDetailsBuilder(TUnitDependencyAnalyzer* AAnalyzer, TDetailsTree* ATreeView, const TDetailsOptions& AOptions);
  ~TDetailsBuilder() override;

  // Rebuilds the tree for Module (none leaves it empty) and the caption, inside one update of
  // the tree. With a module the root node reads "<unit> (no source found)" or "<unit> in <file>"
  // and carries the module and the found or not-found image.
  void RebuildDetails(TDependencyModule* Module);
  // The number of children of the tree's first node (0 without one).
  int TopLevelNodeCount() const;
  // The text above the tree (the frame puts two blanks in front).
  const QString& Caption() const { return FCaption; }
  // The unit a tree names, for exploring it or opening its file: the node the view has
  // selected (the errors view: the root), a link replaced by the node it links to; its text,
  // but the unit name of the module for the root. Empty without a node.
  virtual QString NamedUnit(const TDetailsNode* Selected) const;
  // Whether the view expands the whole root after a rebuild (otherwise one level).
  virtual bool ExpandsRootFully() const { return false; }

  TUnitDependencyAnalyzer* Analyzer() const { return FAnalyzer; }
  TDetailsTree* TreeView() const { return FTreeview; }
  const TDetailsImageMap& ImgMap() const { return FOptions.ImgMap; }
  int Image(TDetailsImage Kind) const { return FOptions.ImgMap[Kind]; }
  const TDetailsOptions& Options() const { return FOptions; }
  // The module of the last rebuild.
  TDependencyModule* Module() const { return FModule; }

protected:
  // Fills the root node.
  virtual void HandleRoot(TDetailsNode* Root, TDependencyModule* Module) = 0;
  // Sets the caption.
  virtual void UpdateHeaderCaptions() = 0;
  void SetCaption(const QString& Value) { FCaption = Value; }

private:
  TUnitDependencyAnalyzer* FAnalyzer;
  TDetailsTree* FTreeview;
  TDetailsOptions FOptions;
  TDependencyModule* FModule = nullptr;
  QString FCaption;
};

// The error messages of the unit: " Errors: %d".
class TErrorsBuilder : public TDetailsBuilder {
public:
  using TDetailsBuilder::TDetailsBuilder;
  QString NamedUnit(const TDetailsNode* Selected) const override;

protected:
  void HandleRoot(TDetailsNode* Root, TDependencyModule* Module) override;
  void UpdateHeaderCaptions() override;
};

// The uses and used-by trees: a unit is shown in full at its first node and as a link to it
// elsewhere.
class TUnitDetailsBuilder : public TDetailsBuilder {
public:
  TUnitDetailsBuilder(TUnitDependencyAnalyzer* AAnalyzer, TDetailsTree* ATreeView, const TDetailsOptions& AOptions);
  ~TUnitDetailsBuilder() override;

  // The number of distinct units in the tree except the root.
  int IndirectReferencedCount() const;

protected:
  void HandleRoot(TDetailsNode* Root, TDependencyModule* Module) override;
  // Adds the units Node's module relates to as its children (with AddUnit).
  virtual void AddModuleChildren(TDetailsNode* Node, TDependencyModule* Module) = 0;
  // Whether a module is shown (as a child and expanded); true here.
  virtual bool IsModuleDisplayed(const TDependencyModule* Module) const;
  // A child of Parent for UnitName, unless no module has that name or it is not displayed; a
  // link when the unit is shown already.
  void AddUnit(TDetailsNode* Parent, bool IsPublic, const QString& UnitName);
  // The analyzer's index of the module of that name, -1 for none (while the root is handled).
  int ModuleIndex(QStringView UnitName) const;

private:
  // The children of Node and, with indirect units, theirs in turn (depth first, in child
  // order), with a stack of our own.
  void AddChildren(TDetailsNode* Node);

  // While the root is handled: unit name -> the first node showing it (the key is a view of
  // the module's name), and the analyzer's modules by name.
  TUnitNameMap<TDetailsNode*> FHandled;
  TUnitNameMap<int> FModules;
  int FHandledCount = 0;
  bool FShowIndirectUnits;
};

// The units the unit uses: its interface uses as public children, then its implementation uses
// as private ones. " Directly using %d units".
class TUsesBuilder : public TUnitDetailsBuilder {
public:
  TUsesBuilder(TUnitDependencyAnalyzer* AAnalyzer, TDetailsTree* ATreeView, const TDetailsOptions& AOptions);

protected:
  void UpdateHeaderCaptions() override;
  void AddModuleChildren(TDetailsNode* Node, TDependencyModule* Module) override;
  // With "Found units only", units without source are not shown.
  bool IsModuleDisplayed(const TDependencyModule* Module) const override;

private:
  bool FFoundOnly;
};

// The units that use the unit: those whose interface uses it as public children, then those
// whose implementation uses it as private ones, each in unit-list order (as the analyzer's
// GetDependencies answers). " Used by: direct %d; total %d" with indirect units, else
// " Directly used by: %d units".
class TDependenciesBuilder : public TUnitDetailsBuilder {
public:
  TDependenciesBuilder(TUnitDependencyAnalyzer* AAnalyzer, TDetailsTree* ATreeView, const TDetailsOptions& AOptions);
  ~TDependenciesBuilder() override;

protected:
  void HandleRoot(TDetailsNode* Root, TDependencyModule* Module) override;
  void UpdateHeaderCaptions() override;
  void AddModuleChildren(TDetailsNode* Node, TDependencyModule* Module) override;

private:
  // The users of every module by its index, public then private, built on first use in a
  // rebuild.
  struct TUsers {
    std::vector<int> Public;
    std::vector<int> Private;
  };
  std::vector<TUsers> FUsers;
  bool FUsersBuilt = false;
};

// The cycle paths through the unit, each a chain of nested nodes below the root:
// "\"<unit>\" is participating in %d cycles", without a unit "Cyclic uses relations".
class TCycleBuilder : public TDetailsBuilder {
public:
  using TDetailsBuilder::TDetailsBuilder;
  bool ExpandsRootFully() const override { return true; }
  const QString& RootUnit() const { return FRootUnit; }

protected:
  void HandleRoot(TDetailsNode* Root, TDependencyModule* Module) override;
  void UpdateHeaderCaptions() override;

private:
  QString FRootUnit;
};

// The path enumeration of the module cycle finder writing each path below a root node: path
// entries 1 to the last (the root again), each a child of the previous one with the public or
// private image.
class TTreeCycleFinder : public TModuleCycleFinder2 {
public:
  // The root node must exist (assertion).
  TTreeCycleFinder(TUnitDependencyAnalyzer* AAnalyzer, const TDetailsImageMap& AImgMap, TDetailsNode* ARootNode,
                   TDetailsTree* ATreeview);

protected:
  void EmitCycle() override;

private:
  TDetailsImageMap FImgMap;
  TDetailsNode* FRootNode;
  TDetailsTree* FTreeview;
};

// --- navigation history ----------------------------------------------------------------------

using TNavigateEvent = std::function<void(const QString& UnitName)>;

// The back/forward history of explored units.
class TNavigationStack : public TStringList {
public:
  const char* ClassName() const override { return "TNavigationStack"; }

  // Goes to UnitName: unless it is the current entry (without regard to case), the entries
  // after the current one are dropped, an empty last entry is replaced, and the name is
  // appended unless it is the last entry already. Then OnNavigate fires with the name.
  void Navigate(const QString& UnitName);
  // One entry back or forward, firing OnNavigate with it; nothing when there is none.
  void Back();
  void Forward();
  bool CanGoBackward() const { return FPosition > 0; }
  bool CanGoForward() const { return FPosition < Count() - 1; }
  // Empties the history; the position becomes -1.
  void Clear() override;
  // The entries, and from another history its position (from other lists the position is -1).
  void Assign(const TPersistent* Source) override;

  // The last entry; empty when there is none.
  QString Last() const { return Count() > 0 ? Get(Count() - 1) : QString(); }
  // The current entry's index; -1 when empty.
  int Position() const { return FPosition; }

  TNavigateEvent OnNavigate;

private:
  void DoNavigate(const QString& UnitName);

  int FPosition = -1;
};

}  // namespace kyx
