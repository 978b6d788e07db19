// The module item and what hangs below it for structure: the root of one parsed module
// (TModuleItem) with its type index, documentation blocks, design information, anonymous-method
// lines and the tree of $REGION blocks (TSourceRegion); module sections, include file markers,
// declaration section markers and type declarations the model does not represent.
//
// The type index. A module lists every type item (an item whose AsTypeItem answers) that lies
// below it, at any depth, in the order the items came into its tree. The module keeps the index
// itself, through the tree's insertion and removal notifications: an item that comes into the
// tree later (alone or with a subtree) is added, an item that is moved out or freed is taken out
// before it goes. A type item needs to do nothing for it. A module inside another module's tree
// keeps the types below it to itself.
//
// Regions. Items refer to the innermost region that holds them and regions to the items at
// their first and last line; all these are links that clear themselves when their target is
// freed.
//
// Lines count from 0; the anonymous-method lines are kept as the parse messages count them,
// from 1.
#pragma once

#include "Engine/CodeItems.h"
#include "World/Containr.h"
#include "World/IntLists32.h"

#include <QString>
#include <memory>
#include <unordered_set>
#include <vector>

namespace kyx {

class TModuleDesignInfo;

// The kind of a module; the parser sets it from the module's first keyword.
enum TModuleType : uint8_t { mtNone, mtUnknown, mtProgram, mtUnit, mtLibrary, mtPackage };

// What a type declaration that the model does not represent is.
enum TUnhandledTypeKind : uint8_t { utkUnknown, utkForwardDefinition, utkMetaClass };

struct TCodeSectionKindHelper {
  // The identifier of the value itself ("cskVar" ...).
  static QString GetAsString(TCodeSectionKind Value);
};

// --- regions --------------------------------------------------------------------------------

// One node of the tree of $REGION blocks. A node owns its children; the root stands for the
// whole module and is owned by the module.
class TSourceRegion : public TObject, public TLinkTarget {
public:
  // A region without a parent, at line -1.
  TSourceRegion() = default;
  ~TSourceRegion() override;

  // A new region at line -1, appended as the last child of AParent (not nil), which owns it.
  static TSourceRegion* Create(TSourceRegion* AParent);

  // Appends a region that has no parent and takes it over. Child must not be this region or
  // one of its ancestors (consistency assertion; Child then stays with the caller).
  TSourceRegion* InsertChild(std::unique_ptr<TSourceRegion>&& Child);
  // Takes Child (a child of this region) out and hands its ownership over.
  std::unique_ptr<TSourceRegion> RemoveChild(TSourceRegion* Child);
  // Frees the children, the last first.
  void Clear();

  // Shift the lines at or after the position, of this region and of all regions below it.
  void CodeLinesInserted(int InsPos, int NrLines);
  void CodeLinesDeleted(int StartPos, int NrLines);

  TSourceRegion* Children(int Index) const;
  // 0 without a child list.
  int Count() const { return FChildren ? static_cast<int>(FChildren->size()) : 0; }
  TCodeItem* EndEntity() const { return FEndEntity.Get(); }
  void SetEndEntity(TCodeItem* Value) { FEndEntity.Set(Value); }
  // The larger of the end line and the line, so a region whose end is not set yet spans at
  // least its own line.
  int EndLine() const { return FEndLine > FLineNr ? FEndLine : FLineNr; }
  void SetEndLine(int Value) { FEndLine = Value; }
  int EndLineValue() const { return FEndLine; }
  int LineNr() const { return FLineNr; }
  void SetLineNr(int Value) { FLineNr = Value; }
  const QString& Name() const { return FName; }
  void SetName(const QString& Value) { FName = Value; }
  TSourceRegion* Parent() const { return FParent; }
  TCodeItem* StartEntity() const { return FStartEntity.Get(); }
  void SetStartEntity(TCodeItem* Value) { FStartEntity.Set(Value); }
  // Clears every link that points at this region or one below it, and the links they hold.
  void DetachLinks();

private:
  void ShiftLines(int Position, int NrLines, bool Down);

  std::unique_ptr<std::vector<std::unique_ptr<TSourceRegion>>> FChildren;
  TItemLink<TCodeItem> FEndEntity;
  int32_t FEndLine = 0;
  int32_t FLineNr = -1;
  QString FName;
  TSourceRegion* FParent = nullptr;
  TItemLink<TCodeItem> FStartEntity;
};

class TModuleSectionItem;

// --- the module -----------------------------------------------------------------------------

// A set of items by their address: one open-addressing table of pointers (linear probing, at
// most three quarters full), for an index that a module keeps of tens of thousands of its items.
class TItemPointerSet {
public:
  // False when the set holds Item already.
  bool Insert(const TCodeItem* Item);
  // False when the set does not hold Item.
  bool Erase(const TCodeItem* Item);
  void Clear() {
    FSlots.clear();
    FSlots.shrink_to_fit();
    FCount = 0;
  }

private:
  size_t Home(const TCodeItem* Item) const;
  void Grow();

  std::vector<const TCodeItem*> FSlots;  // empty, or a power of two of slots
  size_t FCount = 0;
};

class TModuleItem : public TCodeItem {
public:
  TModuleItem();
  ~TModuleItem() override;
  const char* ClassName() const override { return "TModuleItem"; }
  uint16_t EditorType() const override { return etModuleItem; }

  TModuleItem* AsModuleItem() const override { return const_cast<TModuleItem*>(this); }
  QString ModuleItemFileName() const override { return FFileName; }

  // Prepares the item for a new parse (the positions and texts of the item itself, the module
  // type, the section lines and the root region); Clear then empties the tree.
  void RestoreDefaults();
  // Frees the children, the design information, the regions below the root, the
  // anonymous-method lines and the attachment object, and empties the file name. The
  // documentation blocks stay.
  void Clear() override;

  // The code items' shift, then the section lines, the regions and the design information. The
  // anonymous-method lines stay.
  void CodeLinesDeleted(const TCodeItem* RefItem, int StartPos, int NrLines) override;
  void CodeLinesInserted(const TCodeItem* RefItem, int InsPos, int NrLines) override;
  // The item's own links, then those of the documentation blocks and the regions.
  void DetachLinks() override;

  // A new module section child.
  TModuleSectionItem* AddModuleSection(TModuleSectionKind Section);

  // --- documentation blocks (owned) ---
  TDocItem* AddDocItem(std::unique_ptr<TDocItem> DocItem);
  void ClearDocs();
  TDocItem* Docs(int Index) const;
  int DocsCount() const { return FDocs.Count(); }

  // --- design information (owned, may be nil) ---
  TModuleDesignInfo* DesignInfo() const { return FDesignInfo.get(); }
  // Frees the current design information and keeps Value (nil: none). Value must be made for
  // this module; the current object again changes nothing.
  void SetDesignInfo(std::unique_ptr<TModuleDesignInfo> Value);

  // --- the type index ---
  TTypeItem* Types(int Index) const;
  // The item behind Types(Index).
  TCodeItem* TypeItems(int Index) const;
  int TypeCount() const { return static_cast<int>(FTypes.size()); }
  // Appends every indexed type whose kind is in Kinds, in index order.
  void GetFilteredTypes(TCodeItemList& List, TCodeItems Kinds) const;
  // The first indexed type of one of the kinds whose name is TypeName (the item's SameName).
  bool FindTypeName(const QString& TypeName, TCodeItems Kinds, int& TypeIndex) const;
  // The same, comparing the reference type name (generic-arity form) with the language's
  // SameText.
  bool FindRefTypeName(const QString& RefTypeName, TCodeItems Kinds, int& TypeIndex) const;

  // --- items at positions ---
  // The innermost item whose lines hold the line; nil when only the module does.
  TCodeItem* LineNrToItem(int LineNr) const;
  // The same with a column.
  TCodeItem* LineColumnToItem(int LineNr, int Column) const;
  // Item: the item at the position, or the module; then both normalised
  // (GetNormalizedContainerAndItem).
  void GetContainerAndItem(int LineNr, int Column, TCodeItem*& Item, TCodeItem*& Container) const;

  // --- regions ---
  // The innermost region whose lines hold all lines of Item (its prolog included); the root
  // when none does.
  TSourceRegion* FindContainingRegion(const TCodeItem* Item) const;
  // The innermost region that holds the line; the root for a line outside every region, nil
  // for a line outside the root.
  TSourceRegion* LineNrToRegion(int LineNumber) const;
  // Whether a top-level region overlaps X (not nil) or, for a routine, its implementation or
  // declaration; False when the module has no region.
  bool IsInRegion(const TCodeItem* X) const;
  // Whether a top-level region overlaps the lines of X (not nil); False for an item that is not
  // in the source.
  bool ItemInRegion(const TCodeItem* X) const;
  // The root's start and end entities become the module, and the module's region the root.
  void ResetRegions();
  // The region of Item and of every item below it: its containing region.
  void AssignContainingRegions(TCodeItem* Item);
  // The start and end entities of Region and of every region below it: the items at their
  // lines, or the module.
  void AssignRegionItems(TSourceRegion* Region);
  // AssignContainingRegions of the module, then AssignRegionItems of the root.
  void RefreshRegionInfo();
  TSourceRegion* Regions() const { return FRegions.get(); }

  // --- plain properties ---
  // 1-based lines of the anonymous methods met in routine bodies, in the order met.
  TIntList& AnonymousMethods() const { return *FAnonymousMethods; }
  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& Value) { FFileName = Value; }
  // -1 until the parser records them.
  int ImplLineNr() const { return FImplLineNr; }
  void SetImplLineNr(int Value) { FImplLineNr = Value; }
  int IntfLineNr() const { return FIntfLineNr; }
  void SetIntfLineNr(int Value) { FIntfLineNr = Value; }
  // An attachment the module owns and frees in Clear and on destruction.
  TObject* MetaData() const { return FMetaData.get(); }
  void SetMetaData(std::unique_ptr<TObject> Value) { FMetaData = std::move(Value); }
  TModuleType ModuleType() const { return FModuleType; }
  void SetModuleType(TModuleType Value) { FModuleType = Value; }

protected:
  void SubtreeInserted(TCodeItem* Subtree) override;
  void SubtreeRemoving(TCodeItem* Subtree) override;
  void FitOwnLists() override;

private:
  // Whether the type index of this module is the one for items below Subtree's parent: no
  // other module lies between.
  bool IndexesBelow(const TCodeItem* Subtree) const;
  void IndexTypes(TCodeItem* Item);
  void UnindexTypes(TCodeItem* Item);
  void FindRegion(const TSourceRegion* Region, int StartLine, int EndLine, TSourceRegion*& Result) const;
  void FindLineRegion(TSourceRegion* Region, int LineNumber, TSourceRegion*& Result) const;

  std::unique_ptr<TIntList> FAnonymousMethods;
  std::unique_ptr<TModuleDesignInfo> FDesignInfo;
  // Owns its TDocItem objects.
  TKyxCollection FDocs;
  QString FFileName;
  int32_t FImplLineNr = -1;
  int32_t FIntfLineNr = -1;
  std::unique_ptr<TObject> FMetaData;
  TModuleType FModuleType = mtNone;
  std::unique_ptr<TSourceRegion> FRegions;
  // The type index: the items in order, and the same items as a set.
  std::vector<TCodeItem*> FTypes;
  TItemPointerSet FTypeSet;
};

// --- sections and markers -------------------------------------------------------------------

// The interface, implementation, initialization or finalization section of a module.
class TModuleSectionItem : public TCodeItem {
public:
  TModuleSectionItem() { SetKind(ckModuleSection); }
  const char* ClassName() const override { return "TModuleSectionItem"; }

  TModuleSectionKind Section() const { return FSection; }
  // Stores the kind; the interface section is public, every other private; the name becomes
  // the list description.
  void SetSection(TModuleSectionKind Value);
  QString ListDescription() const override;
  void AssignDeclaration(const TCodeItem* Source) override;

private:
  TModuleSectionKind FSection = msInterface;
};

// The marker of an include file: the declarations read from the file are its children, with
// lines of the include file, so the marker answers no query by line and column.
class TIncludeFileItem : public TModuleSectionItem {
public:
  // AFileName: the name as the include directive writes it.
  explicit TIncludeFileItem(const QString& AFileName) : FFileName(AFileName) {}
  const char* ClassName() const override { return "TIncludeFileItem"; }

  const QString& FileName() const { return FFileName; }
  // "{$I <file name without folder>}".
  QString ListDescription() const override;
  // Always nil.
  TCodeItem* ItemAtLineColumn(int ALineNr, int AColumn) const override;
  // The marker on its own line; never one of its children, whose lines are the file's.
  TCodeItem* ItemAtLine(int ALineNr) const override;
  // Lines of the module move the marker; the lines of its children are the file's and stay.
  void CodeLinesInserted(const TCodeItem* RefItem, int InsPos, int NrLines) override;
  void CodeLinesDeleted(const TCodeItem* RefItem, int StartPos, int NrLines) override;

protected:
  void Created() override;

private:
  // Moves the marker's own lines at or after Position by Delta.
  void ShiftOwnLines(int Position, int Delta);

  QString FFileName;
};

// The outermost include marker above Item: Item's text is in that marker's file (or one it
// includes), not in the module's. Nil for an item of the module's own text.
const TIncludeFileItem* IncludeFileOf(const TCodeItem* Item);

// The start of a declaration section (var, const, type ...) in a module section or a class;
// the members that follow belong to it in the source, not in the tree.
class TCodeSectionItem : public TCodeItem {
public:
  TCodeSectionItem() { SetKind(ckCodeSection); }
  const char* ClassName() const override { return "TCodeSectionItem"; }

  TCodeSectionKind SectionKind() const { return FSectionKind; }
  // Stores the kind; the name becomes the declaration.
  void SetSectionKind(TCodeSectionKind Value);
  // The kind's keywords ("var", "class var" ...); cskUndefined has none (consistency
  // assertion).
  QString GetDeclaration() const override;
  QString ListDescription() const override { return GetDeclaration(); }
  void AssignDeclaration(const TCodeItem* Source) override;

private:
  TCodeSectionKind FSectionKind = cskVar;
};

// A type declaration that the model does not represent (a forward class declaration, a
// metaclass, anything else); its declaration is the text as written.
class TUnhandledTypeItem : public TCodeItem {
public:
  TUnhandledTypeItem() { SetKind(ckUnhandledType); }
  const char* ClassName() const override { return "TUnhandledTypeItem"; }

  QString TypeDef() const;
  void SetTypeDef(const QString& Value);
  TUnhandledTypeKind UnhandledTypeKind() const { return FUnhandledTypeKind; }
  void SetUnhandledTypeKind(TUnhandledTypeKind Value) { FUnhandledTypeKind = Value; }

  QString GetDeclaration() const override { return TypeDef(); }
  void AssignDeclaration(const TCodeItem* Source) override;

protected:
  void NameChanging(const QString& NewName) override;

private:
  // The declaration; when FTypeDefAfterName is set, only what follows "<Name> = " in it (the
  // rest of a declaration is written the same way by many types, its name by one).
  TPooledText FTypeDef;
  TUnhandledTypeKind FUnhandledTypeKind = utkUnknown;
  bool FTypeDefAfterName = false;
};

// The item at a line and column of a tree that does not change while the index lives, in
// logarithmic time per question: the same answer as Root->ItemAtLineColumn, which visits every
// child of every item on the way. Built in one pass over the tree (each item's children sorted
// by their first line, with a tree of the greatest last lines over them), for callers that ask
// many questions of one parse, such as the metrics hints. Include file markers answer no
// question by line and column (their items carry the included file's lines), as in the tree.
class TItemPositionIndex {
public:
  explicit TItemPositionIndex(const TCodeItem* Root);
  // Root->ItemAtLineColumn(LineNr, Column).
  TCodeItem* ItemAtLineColumn(int LineNr, int Column) const;
  // TModuleItem::LineColumnToItem: nil where only the root holds the position.
  TCodeItem* LineColumnToItem(int LineNr, int Column) const;

private:
  struct TEntry {
    int Start;  // first line (the prolog's when the item has one)
    int End;    // last line
    int Order;  // the place among its parent's children
    int Node;   // the index of the child's node
  };
  struct TNode {
    TCodeItem* Item = nullptr;
    int HeadLine = 0;
    int HeadColumn = 0;
    int FirstEntry = 0;  // the children's entries in FEntries, by Start
    int EntryCount = 0;
    int FirstMax = 0;  // the tree of greatest End over the entries in FMaxEnds (2 * EntryCount)
  };
  int AddNode(const TCodeItem* Item);
  TCodeItem* Find(int Node, int LineNr, int Column) const;
  // The entries of the node holding the line, in child order.
  void Holding(const TNode& Node, int LineNr, std::vector<const TEntry*>& Found) const;
  std::vector<TNode> FNodes;
  std::vector<TEntry> FEntries;
  std::vector<int> FMaxEnds;
  int FRoot = -1;
};

}  // namespace kyx
