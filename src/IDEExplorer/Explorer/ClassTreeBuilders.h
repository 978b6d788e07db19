// The explorer's contents tree: the builder that fills it from a module's code model in one of
// the three display modes (TClassTreeBuilder), the code items behind its reference nodes
// (TExplorerReferenceItem, TAncestorRef, TInterfaceRef), the host side that makes and owns
// those items (TExplorerReferenceHost), and the sinks the builder writes nodes to: a text
// outline for tests and the benchmark, and an adapter over the add-in's tree view.
//
// The builder uses no widget: it adds nodes to a TExplorerNodeSink. A builder lives for one
// rebuild; the reference items it makes through its hook live in the host's list until the
// host clears it (the next rebuild).
//
// Hierarchy placement groups the classes of the module by their reduced ancestor names (the
// language's name comparison) in one table of its own, hashed over the names as they are (no
// folded copy, no node per entry), and walks the groups without recursion, so placing a module
// of many classes stays linear and a long chain of descendants needs no deep stack; the order
// of the nodes is that of a scan of the classes sorted by reference type name. It reads each
// class item once, in module order, and keeps what it needs apart from the model: the names'
// characters in one block, each ancestor text and interface list reduced once by the address
// of its pooled text.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Editing/Kyx.Explorer.CustomItems.h"
#include "Engine/SourceLanguages.h"
#include "OptionsModel/JarnexOpts.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace kyx {

class TClassItem;
class TCodeItem;
class TDesignerInterface;
class TMessagesItem;
class TModuleItem;
class TSourceLanguage;
class TSourceRegion;
class TStringList;
class TTreeNode;
class TTreeViewEx;

// --- node sinks ------------------------------------------------------------------------------

// Where a tree builder puts its nodes. A node is an opaque handle of the sink; nullptr stands
// for the top level.
class TExplorerNodeSink {
public:
  using TNode = void*;
  virtual ~TExplorerNodeSink() = default;
  // A new last child of Parent (a top-level node for nullptr).
  virtual TNode AddNode(TNode Parent, const QString& Text, int ImageIndex, TCodeItem* Item, bool Bold) = 0;
  // Expands Node, with all nodes below it when Recurse.
  virtual void Expand(TNode Node, bool Recurse) = 0;
};

// The nodes as indented text, one line each: two blanks per level, the text, the image in
// brackets, and " bold" for a bold node ("  TFoo [121] bold").
class TOutlineNodeSink : public TExplorerNodeSink {
public:
  TNode AddNode(TNode Parent, const QString& Text, int ImageIndex, TCodeItem* Item, bool Bold) override;
  void Expand(TNode, bool) override {}

  // The outline, every line followed by a line feed.
  QString Text() const;
  QStringList Lines() const;
  int NodeCount() const { return static_cast<int>(FNodes.size()); }
  // The nodes' code items in outline order.
  std::vector<TCodeItem*> Items() const;
  // The item of the first node whose text is Text (depth first); nullptr when none.
  TCodeItem* ItemOfText(const QString& Text) const;
  // The items of the children of the first node whose text is Text; empty when none.
  std::vector<TCodeItem*> ChildItemsOf(const QString& Text) const;
  void Clear() {
    FNodes.clear();
    FFirstTop = FLastTop = -1;
  }

private:
  // A node's children are a list through the nodes themselves (first, last, next sibling),
  // so that adding a node allocates nothing of its own.
  struct TOutlineNode {
    QString Text;
    TCodeItem* Item = nullptr;
    int ImageIndex = -1;
    int Level = 0;
    int FirstChild = -1;
    int LastChild = -1;
    int NextSibling = -1;
    bool Bold = false;
  };
  void AppendLines(int Node, QStringList& Lines) const;
  // Every node of the outline in its order (depth first), with its parent's.
  template <class F>
  void ForEachInOrder(F&& Visit) const;

  // Nodes in creation order; handles are index + 1.
  std::vector<TOutlineNode> FNodes;
  int FFirstTop = -1;
  int FLastTop = -1;
};

// The nodes of a TTreeViewEx: the node's data is its code item, image and selected image are
// set with SetNodeImageIndex, bold with SetNodeBoldState.
class TTreeViewNodeSink : public TExplorerNodeSink {
public:
  explicit TTreeViewNodeSink(TTreeViewEx* ATreeView) : FTreeView(ATreeView) {}
  TNode AddNode(TNode Parent, const QString& Text, int ImageIndex, TCodeItem* Item, bool Bold) override;
  void Expand(TNode Node, bool Recurse) override;
  TTreeViewEx* TreeView() const { return FTreeView; }

private:
  TTreeViewEx* FTreeView;
};

// The nodes of a rebuild, recorded and then laid over the nodes a tree view already shows
// (ApplyTo): a node whose text and image are those of the node in its place keeps that node,
// and with it its expansion, its selection and the scroll position; the others are changed,
// made or deleted where they differ. The tree then holds the same nodes (texts, images, bold
// states, items, in the same order) as one cleared and filled through a TTreeViewNodeSink.
class TRecordingNodeSink : public TExplorerNodeSink {
public:
  TNode AddNode(TNode Parent, const QString& Text, int ImageIndex, TCodeItem* Item, bool Bold) override;
  // Recorded, and done by ApplyTo once the nodes are in place.
  void Expand(TNode Node, bool Recurse) override;
  // Changes the text of a recorded node.
  void SetNodeText(TNode Node, const QString& Text);
  int NodeCount() const { return static_cast<int>(FNodes.size()); }

  // Lays the recorded nodes over the tree's nodes; call inside the tree's update.
  void ApplyTo(TTreeViewEx* TreeView) const;

private:
  struct TRecordedNode {
    QString Text;
    int ImageIndex = -1;
    TCodeItem* Item = nullptr;
    bool Bold = false;
    std::vector<int> Children;
  };
  void ApplyChildren(TTreeViewEx* TreeView, TTreeNode* Parent, const std::vector<int>& Wanted,
                     std::vector<TTreeNode*>& Placed) const;

  std::vector<TRecordedNode> FNodes;
  std::vector<int> FTopLevel;
  // The Expand calls in their order: node index and recursion.
  std::vector<std::pair<int, bool>> FExpands;
};

// --- reference items -------------------------------------------------------------------------

class TExplorerReferenceItem;

// The host side of the reference items (the explorer frame's): makes them, keeps them in the
// owning list handed in, and navigates to a referenced type.
class TExplorerReferenceHost {
public:
  using TReferenceList = std::vector<std::unique_ptr<TCodeItem>>;

  explicit TExplorerReferenceHost(TReferenceList& AReferenceItems) : FReferenceItems(AReferenceItems) {}
  virtual ~TExplorerReferenceHost() = default;
  TExplorerReferenceHost(const TExplorerReferenceHost&) = delete;
  TExplorerReferenceHost& operator=(const TExplorerReferenceHost&) = delete;

  // A TAncestorRef, a TInterfaceRef, or a plain reference item of kind xckRegionRef or
  // xckSearchResults, owned by the list. Any other kind is a programming error (logged) and
  // gives nullptr.
  TCodeItem* CreateReferenceItem(TKyxCustomItemKind Kind, TClassKind ClassKind);
  // The custom kind of an item of kind ckCustom; xckNone for every other item and for nil.
  static TKyxCustomItemKind GetCustomItemKind(const TCodeItem* Item);
  // Item: the node's item. True only for an ancestor reference node whose first child holds a
  // class item; ClassKind is then that class's kind.
  static bool GetAncestorRefKind(TTreeNode* Node, TCodeItem*& Item, TClassKind& ClassKind);

  // The language reference items resolve names with; DefaultLanguage unless set.
  TSourceLanguage* Language() const;
  void SetLanguage(TSourceLanguage* Value) { FLanguage = Value; }
  // Goes to the type RefTypeName of a class kind; nothing here.
  virtual void NavigateToType(const QString& RefTypeName, TClassKind ClassKind);

  TReferenceList& ReferenceItems() const { return FReferenceItems; }
  // Frees every reference item.
  void ClearReferenceItems() { FReferenceItems.clear(); }

private:
  friend class TExplorerReferenceItem;
  TReferenceList& FReferenceItems;
  TSourceLanguage* FLanguage = nullptr;
};

// A code item of kind ckCustom behind one of the explorer's own tree nodes.
class TExplorerReferenceItem : public TKyxCustomItem {
public:
  TExplorerReferenceItem(TExplorerReferenceHost* AExplorer, TKyxCustomItemKind ACustomKind)
      : TKyxCustomItem(ACustomKind), FExplorer(AExplorer) {}
  const char* ClassName() const override { return "TExplorerReferenceItem"; }

  // Ancestor and interface references only: resolves the reference type name (its name while
  // none is set) with the host's language, stores it, writes the trace line and asks the host
  // to navigate. Always False: nothing was edited.
  bool Edit() override;

  TClassKind ClassKind() const { return FClassKind; }
  void SetClassKind(TClassKind Value) { FClassKind = Value; }
  TExplorerReferenceHost* Explorer() const { return FExplorer; }

  // Makes an item without a parent and hands it to the host's list.
  template <class T, class... Args>
  static T* CreateOwned(TExplorerReferenceHost* Host, Args&&... Arguments);

private:
  TClassKind FClassKind = clUndefined;
  TExplorerReferenceHost* FExplorer;
};

// The reference to an ancestor outside the module; ClassKind is that of the descendant it was
// made for.
class TAncestorRef : public TExplorerReferenceItem {
public:
  TAncestorRef(TExplorerReferenceHost* AExplorer, TClassKind AClassKind) : TExplorerReferenceItem(AExplorer, xckAncestorRef) {
    SetClassKind(AClassKind);
  }
  const char* ClassName() const override { return "TAncestorRef"; }
};

// The reference to an implemented interface.
class TInterfaceRef : public TExplorerReferenceItem {
public:
  explicit TInterfaceRef(TExplorerReferenceHost* AExplorer) : TExplorerReferenceItem(AExplorer, xckInterfaceRef) {
    SetClassKind(clInterface);
  }
  const char* ClassName() const override { return "TInterfaceRef"; }
};

// --- the builder -----------------------------------------------------------------------------

// The three parse-error captions.
QString ParsingErrorsCaption();
QString ParsingWarningsCaption();
QString ParsingHintsCaption();

// The ancestor name of C reduced to a reference type name by its language's identifier
// validator (generic arguments and qualifiers removed); empty without an ancestor.
QString ReducedAncestorName(const TClassItem* C);

// The image of messages of a type: error 117, warning 118, information 119.
int MessageTypeImage(TSourceMessageType Type);

// The most severe message held by a messages item and the messages items below it; smtInfo
// when there is none.
TSourceMessageType MostSevereMessageType(const TMessagesItem* Messages);

class TClassTreeBuilder : public TObject {
public:
  using TNode = TExplorerNodeSink::TNode;
  // Makes a new reference item owned by the caller's list.
  using TCreateReferenceEvent = std::function<TCodeItem*(TKyxCustomItemKind Kind, TClassKind ClassKind)>;

  // Sink, module and designer are not owned; Designer may be nil. The language is the module's.
  TClassTreeBuilder(TExplorerNodeSink& ATreeView, TCreateReferenceEvent AOnCreateReference, TModuleItem* AModule,
                    TDesignerInterface* ADesigner);
  ~TClassTreeBuilder() override;

  // Builds the containers in the mode: dmCode and dmSorted put the module's containers at the
  // top level and the "Module" node after them; dmHierarchy places the classes under their
  // ancestors.
  void RebuildTree(TContentsDisplayMode Mode);
  // Under the module node, a node for every direct child of the module of a kind of
  // ModuleSubItems (the options' set unless given).
  void InsertModuleSections();
  void InsertModuleSections(TCodeItems ModuleSubItems);
  // With hierarchy errors: the warning "Unable to display recursive inheritance relations"
  // added to ErrorItem, its category "Display Errors", its node at the top level.
  void ShowInternalErrors(TMessagesItem* ErrorItem);
  // When Errors holds messages: its category by the most severe ("Parsing Errors", "Parsing
  // Warnings", "Parsing Hints") and its node at the top level.
  TNode InsertModuleErrors(TMessagesItem* Errors);
  // A node for Messages under Root and one for each child messages item below it; nullptr
  // when Messages has neither messages nor children.
  TNode AddMessagesItem(TMessagesItem* Messages, TNode Root);
  // The top-level "Module Search" node.
  TNode AddSearchResults();

  // The three show options take effect only with a reference hook.
  void SetShowAncestors(bool Value) { FShowAncestors = Value && bool(FOnCreateReference); }
  void SetShowInterfaceSupport(bool Value) { FShowInterfaceSupport = Value && bool(FOnCreateReference); }
  void SetShowContainedRegions(bool Value) { FShowContainedRegions = Value && bool(FOnCreateReference); }
  bool ShowAncestors() const { return FShowAncestors; }
  bool ShowInterfaceSupport() const { return FShowInterfaceSupport; }
  bool ShowContainedRegions() const { return FShowContainedRegions; }
  bool QualifyNestedClasses() const { return FQualifyNestedClasses; }
  void SetQualifyNestedClasses(bool Value) { FQualifyNestedClasses = Value; }
  bool HierarchyErrors() const { return FHierarchyErrors; }
  TNode ModuleNode() const { return FModuleNode; }

  // The image of a class node: 120 for a class the form designer owns, else 120 + class kind.
  int ClassImage(const TClassItem* C) const;

protected:
  // The classes of the hierarchy that remain to be placed, by reference type name, in their
  // order: a sorted list (duplicates accepted, case-sensitive as the language). Made at the
  // first call of a hierarchy rebuild.
  TStringList& Classes() const;
  // The ancestor name of C reduced to a reference type name; empty without an ancestor.
  QString ReducedAncestor(const TClassItem* C) const;
  bool SameName(const QString& Name1, const QString& Name2) const;
  bool IsUnhandled(const TClassItem* C) const;
  // A class node under Parent; removes the class from the unhandled ones.
  TNode CreateClassNode(TNode Parent, TClassItem* C);
  // Places every class still to be placed whose reduced ancestor name is Name under Parent,
  // each followed by its own descendants.
  virtual void HandleAncestor(const QString& Name, TNode Parent);

private:
  void InsertContainment(TCodeItem* X, TCodeItems Kinds, TNode Parent);
  void InsertContainedRegions(TNode Node, TSourceRegion* Region, TCodeItem* Item);
  void InsertRegionsOf(TNode Node, TCodeItem* Item);
  void RebuildHierarchy();
  // A top-level ancestor reference node for the reduced name: its item is named Name, its text
  // is the name of the class of that reference type name in the module cache, else Name.
  TNode AddAncestorRefNode(const QString& Name, TClassKind ClassKind);

  // What the node of a class shows; Interfaces is a list of FInterfaceLists, -1 for none.
  struct TClassNode {
    QString Text;
    int Image = -1;
    bool Bold = false;
    int Interfaces = -1;
  };
  // One class of the hierarchy being placed, read once in module order: what its node shows,
  // with its text the class's own pooled name (or a qualified name kept in FQualifiedTexts),
  // its reduced ancestor (of FAncestors) and its reference type name's characters in
  // FKeyChars. The links between the classes are in the arrays below.
  struct TClassEntry {
    TClassItem* Class = nullptr;
    const QString* Text = nullptr;
    int Image = -1;
    int Interfaces = -1;
    int Ancestor = 0;
    int NameStart = 0;
    int NameLength = 0;
    TClassKind ClassKind = clUndefined;
    bool Bold = false;
  };
  // A reduced ancestor name, read once per ancestor text; its characters in FKeyChars.
  struct TAncestorText {
    QString Reduced;
    int Start = 0;
    int Length = 0;
    int Group = -1;
  };
  // The classes whose reduced ancestor names are one name (by the language's key), in the order
  // of the sorted classes; ModuleClass when a class of the module bears that name.
  struct TNameGroup {
    QStringView Name;
    size_t Hash = 0;
    int First = -1;
    int Last = -1;
    bool ModuleClass = false;
  };
  // The group of Name (by its key), made when there is none.
  int AddGroup(QStringView Name, size_t Hash);
  // The group of Name, -1 when there is none.
  int FindGroup(QStringView Name) const;
  size_t NameHash(QStringView Name) const;
  bool SameKey(QStringView Name1, QStringView Name2) const;
  // The characters of a key kept in FKeyChars.
  QStringView KeyText(int Start, int Length) const {
    return QStringView(FKeyChars.data() + Start, qsizetype(Length));
  }
  // Appends Text to FKeyChars; its start.
  int AddKeyText(QStringView Text);
  QStringView RefNameOf(const TClassEntry& Entry) const { return KeyText(Entry.NameStart, Entry.NameLength); }
  // The entry of C, -1 when C is no class of the hierarchy being placed.
  int EntryOf(const TClassItem* C) const;
  // Places the unhandled classes of the group and their descendants below Parent, depth first.
  void PlaceGroup(int Group, TNode Parent);
  TNode CreateClassNode(TNode Parent, int Entry);
  void GetClassNode(TClassItem* C, TClassNode& Node);
  // The text, image, boldness and interface list of the node of C into Entry.
  void ReadClassEntry(TClassItem* C, TClassEntry& Entry);
  TNode AddClassNode(TNode Parent, TClassItem* C);
  TNode AddClassNode(TNode Parent, TClassItem* C, const QString& Text, int Image, bool Bold, int Interfaces);
  void ClearHierarchy();
  // The texts read per rebuild, and the look-ups by text that share them.
  void ClearTextMemos();
  // ReducedAncestorName(C) as an entry of FAncestors and C->GetInterfaces as a list of
  // FInterfaceLists, each text read once per rebuild: the classes of the module's language
  // that hold the same pooled text (the same text) share the answer.
  int AncestorOf(const TClassItem* C);
  int InterfacesOf(const TClassItem* C);

  mutable std::unique_ptr<TStringList> FClasses;
  // The classes of the hierarchy in module order; per entry, in arrays of their own (read in
  // the order of the hierarchy): the next entry of its ancestor's group, the first entry of
  // the group its name heads (-1 for none), the group of its ancestor and whether its node is
  // made.
  std::vector<TClassEntry> FEntries;
  std::vector<int> FNext;
  std::vector<int> FFirstBelow;
  std::vector<int> FAncestorGroup;
  std::vector<char> FHandled;
  // The entries in the order of the sorted classes.
  std::vector<int> FSortedOrder;
  // The nodes one placement makes, in their order: the entry and the place of its parent.
  std::vector<std::pair<int, int>> FPlaced;
  std::vector<TNameGroup> FGroups;
  // Open addressing over FGroups: group index + 1, 0 for a free slot, with the group's hash
  // beside it; a power of two long.
  std::vector<std::pair<size_t, int>> FGroupSlots;
  // The characters of the reference type names and reduced ancestor names, copied while each
  // item is read: sorting and grouping read them here, near each other, instead of in the
  // model's texts spread over its memory.
  std::vector<char16_t> FKeyChars;
  std::vector<TAncestorText> FAncestors;
  std::deque<QString> FQualifiedTexts;
  // Entry by class, made only when asked for by class (the protected look-ups).
  mutable std::unique_ptr<QHash<const TClassItem*, int>> FEntryOfClass;
  bool FCaseSensitive = false;
  // Numbers by address: open addressing over the addresses (linear probing, at most half
  // full), one probe mostly, where a look-up is made once per class.
  class TAddressIndex {
  public:
    // -1 when Key has no number.
    int Find(const void* Key) const;
    // Key must have none yet.
    void Insert(const void* Key, int Value);
    void Clear() {
      FSlots.clear();
      FCount = 0;
    }

  private:
    size_t SlotOf(const void* Key) const;
    std::vector<std::pair<const void*, int>> FSlots;
    size_t FCount = 0;
  };
  // By the address of a pooled text of the model (one per distinct text while items hold it):
  // its entry of FAncestors, its list of FInterfaceLists.
  TAddressIndex FAncestorOfText;
  TAddressIndex FInterfacesOfText;
  std::vector<QStringList> FInterfaceLists;
  TCodeItems FContainerTypes;
  TDesignerInterface* FDesigner;
  TContentsDisplayMode FDispMode = dmCode;
  bool FHierarchyErrors = false;
  TSourceLanguage* FLanguage;
  TModuleItem* FModule;
  TNode FModuleNode = nullptr;
  TCreateReferenceEvent FOnCreateReference;
  bool FQualifyNestedClasses = false;
  bool FShowAncestors = false;
  bool FShowContainedRegions = false;
  bool FShowInterfaceSupport = false;
  TExplorerNodeSink& FTreeView;
};

template <class T, class... Args>
T* TExplorerReferenceItem::CreateOwned(TExplorerReferenceHost* Host, Args&&... Arguments) {
  std::unique_ptr<T> item = TCodeItem::NewItem<T>(Host, std::forward<Args>(Arguments)...);
  T* result = item.get();
  Host->FReferenceItems.push_back(std::move(item));
  return result;
}

}  // namespace kyx
