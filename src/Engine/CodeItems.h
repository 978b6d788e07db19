// The code item base: the node class of the code model's trees, the documentation blocks, tag
// comment items, the links between items and the free routines of the code model.
//
// Ownership. A parent owns its children (a child list that exists only while there are
// children). An item without a parent is owned by whoever made it: NewItem hands it out as a
// std::unique_ptr, which may go on into a std::shared_ptr (a module's tree is held that way by
// the module cache); NewChild makes an item and hands it to its parent at once. Nothing in
// this base assumes who owns a root.
//
// Moving items. InsertChild(std::unique_ptr) hangs an item without a parent below another;
// InsertChild(item) and SetParent move an item that is in a tree; RemoveChild and SetParent(nil)
// take an item out and hand its ownership to the caller. An item never has two owners.
//
// Links. Every non-owning reference between objects of the model (ParentRef, the documentation
// references, the region, declaration and implementation, property accessors ...) is a
// TItemLink: it is cleared when the object it points at is freed, so a link never dangles.
// Objects that links may point at derive from TLinkTarget.
//
// Lines of items count from 0; -1 means "not in the source". Columns count from 1.
//
// Construction is split: a constructor does only what needs no virtual call and no parent; the
// factories NewItem and NewChild then give the item its parent's language, place it and call
// Created, where a subclass does what depends on its language or its place.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/TypInfo.h"
#include "World/DataTyp.h"
#include "Engine/SlotHeaps.h"
#include "Engine/TextPool.h"
#include "World/Editable.h"

#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace kyx {

class TCodeItem;
class TDictionary;
class TModuleItem;
class TSourceLanguage;
class TSourceRegion;
class TTypeItem;

// --- enumerations of the code model ---------------------------------------------------------

// The two documentation references of an item; the kind of a documentation block.
enum TDocKind : uint8_t { dkDocumentation, dkOneLiner };

// The Delphi dialect that the parser and the declaration writers follow. The current mode is
// DelphiLanguageMode (SourceLanguages).
enum TDelphiLanguageMode : uint8_t {
  dlmDelphi7Win32,
  dlmDelphi9Win32,
  dlmDelphi10Win32,
  dlmD2009Win32,
  dlmD2010Win32,
  dlmDelphiXEWin32,
  dlmDelphiXE2Win32,
  dlmDelphiXE3Win32,
  dlmDelphiXE4Win32,
  dlmDelphiXE5Win32,
  dlmDelphiXE6Win32,
  dlmDelphiXE7Win32,
  dlmDelphiXE8Win32,
  dlmDelphiXE9Win32,
  dlmDelphi10_1Win32,
  dlmDelphi10_2Win32,
  dlmDelphi10_3Win32,
  dlmDelphi10_4Win32,
  dlmDelphi11Win32,
  dlmDelphi12Win32,
};
inline constexpr int DelphiLanguageModeCount = dlmDelphi12Win32 + 1;

// The severity of a parse message, most severe first.
enum TSourceMessageType : uint8_t { smtError, smtWarning, smtInfo };

// The sections of a module, and the marker of an include file.
enum TModuleSectionKind : uint8_t { msInterface, msImplementation, msInitialization, msFinalization, msIncludeFile };

// The declaration sections that a code section marker stands for.
enum TCodeSectionKind : uint8_t {
  cskUndefined,
  cskVar,
  cskClassVar,
  cskConst,
  cskResourceString,
  cskType,
  cskLabel,
  cskThreadVar,
  cskClassThreadVar,
};

// Type information of these enumerations (member names in ordinal order).
const TEnumInfo& DocKindTypeInfo();
const TEnumInfo& DelphiLanguageModeTypeInfo();
const TEnumInfo& SourceMessageTypeTypeInfo();
const TEnumInfo& ModuleSectionKindTypeInfo();
const TEnumInfo& CodeSectionKindTypeInfo();

// The extent of an item's code block.
struct TCodeBlockInfo {
  int32_t StartLine = 0;
  int32_t StartPos = 0;
  int32_t EndLine = 0;
  int32_t EndPos = 0;
};

// A raw head end line that marks an item whose head end is virtual (hexadecimal FF000001).
inline constexpr int32_t cVirtualHeaderEndLineValue = -16777215;

// Bits of TCodeItem::UserOptions.
inline constexpr uint32_t userOptionFavorite = 1;
inline constexpr uint32_t userOptionBadFormat = 2;
inline constexpr uint32_t userOptionIndentionAsSpaces = 8;

// Editor-type numbers of the code items (TEditable::EditorType), which the editor factory
// maps to editing dialogs.
inline constexpr uint16_t etProcData = 20;
inline constexpr uint16_t etClassItem = 21;
inline constexpr uint16_t etFieldItem = 22;
inline constexpr uint16_t etMethodItem = 23;
inline constexpr uint16_t etPropertyItem = 24;
inline constexpr uint16_t etResClauseItem = 25;
inline constexpr uint16_t etModuleItem = 26;
inline constexpr uint16_t etDelegateItem = 27;

// --- compact fields --------------------------------------------------------------------------

template <class S>
struct TSetMembers;
template <class E, int N>
struct TSetMembers<TSet<E, N>> {
  static constexpr int Value = N;
};

// A set field of an item kept in as few bytes as its members need (a TSet takes 8 at least);
// it reads and writes as the set S.
template <class S, class TBits>
class TPackedSet {
  static_assert(std::is_unsigned_v<TBits> && TSetMembers<S>::Value <= int(sizeof(TBits) * 8),
                "the bits must hold every member of the set");

public:
  TPackedSet() = default;
  TPackedSet(S Value) : FBits(static_cast<TBits>(Value.ToBits())) {}
  operator S() const { return S::FromBits(FBits); }
  template <class E>
  bool Contains(E Member) const {
    return S(*this).Contains(Member);
  }
  template <class E>
  void Include(E Member) {
    *this = S(*this).Include(Member);
  }
  template <class E>
  void Exclude(E Member) {
    *this = S(*this).Exclude(Member);
  }

private:
  TBits FBits = 0;
};

// --- owned child lists ----------------------------------------------------------------------

// Takes Child out of List, searching from the back, and hands it over; nullptr when List does
// not hold it.
template <class T>
std::unique_ptr<T> ExtractOwned(std::vector<std::unique_ptr<T>>& List, const T* Child) {
  for (size_t i = List.size(); i-- > 0;) {
    if (List[i].get() == Child) {
      std::unique_ptr<T> owned = std::move(List[i]);
      List.erase(List.begin() + static_cast<std::ptrdiff_t>(i));
      return owned;
    }
  }
  return nullptr;
}

class TCodeItem;

// The children of an item in one heap block: their count, the room for them and the pointers
// (a tree has a child list for each of its tens of thousands of containers). The list holds
// the pointers only: the item it belongs to owns the children and frees them.
class TChildList {
public:
  TChildList() noexcept = default;
  TChildList(const TChildList&) = delete;
  TChildList& operator=(const TChildList&) = delete;
  ~TChildList() { clear(); }

  size_t size() const noexcept { return FBlock ? FBlock->Count : 0; }
  bool empty() const noexcept { return size() == 0; }
  TCodeItem* operator[](size_t Index) const noexcept { return Items()[Index]; }
  TCodeItem** begin() const noexcept { return Items(); }
  TCodeItem** end() const noexcept { return Items() + size(); }

  // Appends Item; std::bad_alloc leaves the list as it was.
  void push_back(TCodeItem* Item);
  // Takes the last item out (the list must not be empty) and gives it back.
  TCodeItem* pop_back() noexcept { return Items()[--FBlock->Count]; }
  // Takes the item at Index out; the later ones move up.
  void erase(size_t Index) noexcept;
  // Gives the list no more room than its items take.
  void shrink_to_fit() noexcept;
  // Forgets the items and frees the block.
  void clear() noexcept;

private:
  struct TBlock {
    uint32_t Count;
    uint32_t Capacity;
  };
  TCodeItem** Items() const noexcept { return FBlock ? reinterpret_cast<TCodeItem**>(FBlock + 1) : nullptr; }
  // A block with room for Capacity items that holds those of the list; nullptr when there is
  // no memory for it.
  TBlock* Resized(uint32_t Capacity) noexcept;

  TBlock* FBlock = nullptr;
};

// --- links ----------------------------------------------------------------------------------

class TLinkBase;

// An object that links may point at. Freeing it clears every link that points at it.
class TLinkTarget {
public:
  TLinkTarget() = default;
  TLinkTarget(const TLinkTarget&) = delete;
  TLinkTarget& operator=(const TLinkTarget&) = delete;
  ~TLinkTarget() { ReleaseLinks(); }

  // Whether any link points at this object.
  bool HasLinks() const { return FLinks != nullptr; }

protected:
  // Clears every link that points at this object. A class whose destructor must not leave
  // links to a half-destroyed object calls it first.
  void ReleaseLinks();

private:
  friend class TLinkBase;
  TLinkBase* FLinks = nullptr;
};

// The untyped part of a link: a place in the target's list of links. Not thread-safe: links and
// their targets belong to one tree, which one thread uses at a time.
class TLinkBase {
protected:
  TLinkBase() = default;
  TLinkBase(const TLinkBase&) = delete;
  TLinkBase& operator=(const TLinkBase&) = delete;
  ~TLinkBase() { Unlink(); }

  // Points the link at Target (Object is the same object as the link's own type); nullptr
  // clears the link.
  void Link(TLinkTarget* Target, void* Object);
  void Unlink();
  // Points the link where Source points.
  void LinkLike(const TLinkBase& Source) { Link(Source.FTarget, Source.FObject); }

  void* FObject = nullptr;

private:
  friend class TLinkTarget;
  TLinkTarget* FTarget = nullptr;
  TLinkBase* FPrev = nullptr;
  TLinkBase* FNext = nullptr;
};

// A non-owning reference to a T (which derives from TLinkTarget) that becomes nullptr when the
// T is freed. Copying a link gives a second link to the same object. Reading it needs only a
// declared T; setting it needs the full class of T.
template <class T>
class TItemLink : private TLinkBase {
public:
  TItemLink() = default;
  TItemLink(const TItemLink& Source) : TLinkBase() { LinkLike(Source); }
  TItemLink& operator=(const TItemLink& Source) {
    if (this != &Source) LinkLike(Source);
    return *this;
  }
  TItemLink& operator=(T* Value) {
    Set(Value);
    return *this;
  }

  T* Get() const { return static_cast<T*>(FObject); }
  void Set(T* Value) {
    if (Value)
      Link(Value, Value);
    else
      Unlink();
  }
  void Clear() { Unlink(); }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return FObject != nullptr; }
};

// --- documentation blocks -------------------------------------------------------------------

// One documentation comment block of a module; the module owns them, items refer to them.
class TDocItem : public TObject, public TLinkTarget {
public:
  TDocItem();
  ~TDocItem() override;

  int BottomLine() const { return FBottomLine; }
  void SetBottomLine(int Value) { FBottomLine = Value; }
  TStringList& Documentation() const { return *FDocumentation; }
  // Copies the lines.
  void SetDocumentation(const TStrings& Value);
  QPoint EndPos() const { return FEndPos; }
  void SetEndPos(QPoint Value) { FEndPos = Value; }
  TDocKind Kind() const { return FKind; }
  void SetKind(TDocKind Value) { FKind = Value; }
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  bool OnPos() const { return FOnPos; }
  void SetOnPos(bool Value) { FOnPos = Value; }
  QPoint StartPos() const { return FStartPos; }
  void SetStartPos(QPoint Value) { FStartPos = Value; }
  int TopLine() const { return FTopLine; }
  void SetTopLine(int Value) { FTopLine = Value; }
  bool Used() const { return FUsed; }
  void SetUsed(bool Value) { FUsed = Value; }
  // Clears every link that points at this block.
  void DetachLinks() { ReleaseLinks(); }

private:
  int32_t FBottomLine = 0;
  std::unique_ptr<TStringList> FDocumentation;
  QPoint FEndPos;
  TDocKind FKind = dkDocumentation;
  bool FModified = false;
  bool FOnPos = false;
  QPoint FStartPos;
  int32_t FTopLine = 0;
  bool FUsed = false;
};

// --- code items -----------------------------------------------------------------------------

using TCodeItemList = std::vector<TCodeItem*>;
// A list-compare routine for items: below 0, 0 or above 0.
using TCodeItemCompare = std::function<int(TCodeItem* Item1, TCodeItem* Item2)>;

class TCodeItem : public TEditable, public IPublished, public TLinkTarget {
public:
  TCodeItem();
  ~TCodeItem() override;
  const char* ClassName() const override { return "TCodeItem"; }
  // Items live in slots of their exact size.
  KYX_SLOT_HEAP_OBJECT

  // An item without a parent, owned by the caller.
  template <class T, class... Args>
  static std::unique_ptr<T> NewItem(Args&&... Arguments) {
    static_assert(std::is_base_of_v<TCodeItem, T>, "code items only");
    auto item = std::make_unique<T>(std::forward<Args>(Arguments)...);
    static_cast<TCodeItem*>(item.get())->Created();
    return item;
  }
  // An item appended as the last child of AParent (not nil), which owns it. The item takes
  // AParent's own language when AParent has one.
  template <class T, class... Args>
  static T* NewChild(TCodeItem* AParent, Args&&... Arguments) {
    static_assert(std::is_base_of_v<TCodeItem, T>, "code items only");
    CheckParentGiven(AParent);
    auto item = std::make_unique<T>(std::forward<Args>(Arguments)...);
    static_cast<TCodeItem*>(item.get())->CopyOwnLanguage(AParent);
    T* result = AParent->InsertChild(std::move(item));
    static_cast<TCodeItem*>(result)->Created();
    return result;
  }

  // --- published properties ---
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  // --- tree and ownership ---
  // Appends an item that has no parent as the last child and takes it over. Child must not be
  // this item or one of its ancestors: that raises EKvToolsException "Recursion detected", and
  // Child stays with the caller.
  template <class T>
  T* InsertChild(std::unique_ptr<T>&& Child) {
    static_assert(std::is_base_of_v<TCodeItem, T>, "code items only");
    T* item = Child.get();
    CheckNewChild(item);
    Child.release();
    AttachChild(std::unique_ptr<TCodeItem>(static_cast<TCodeItem*>(item)));
    return item;
  }
  // Moves an item of a tree (it has a parent) to the end of this item's children, taking it
  // out of its former parent first; nothing when this item is its parent already. Recursion
  // raises "Recursion detected" and leaves both trees as they were.
  void InsertChild(TCodeItem* Child);
  // Takes Child (a child of this item) out of the children and hands its ownership over.
  std::unique_ptr<TCodeItem> RemoveChild(TCodeItem* Child);
  // Takes Child out and frees it.
  void DeleteChild(TCodeItem* Child) { RemoveChild(Child).reset(); }
  TCodeItem* Parent() const { return FParent; }
  // Moves the item to another parent (see InsertChild). Value nil takes it out of its parent;
  // the result then owns it. An item without a parent is placed through InsertChild of its
  // owner instead (consistency assertion).
  std::unique_ptr<TCodeItem> SetParent(TCodeItem* Value);
  // Moves the item to the end of its parent's children.
  void MoveLast();
  // Sorts the children with Compare (stable); nothing for fewer than two children.
  void SortChildren(const TCodeItemCompare& Compare);
  // Gives each child list of the tree below this item (this item's own included) no more room
  // than its children take: lists grow by doubling while a parse adds the children. The lists
  // an item keeps besides (FitOwnLists) are fitted too.
  void FitChildLists();

  int ChildCount() const { return static_cast<int>(FChildren.size()); }
  // Raises EListError for an index outside 0 .. ChildCount - 1.
  TCodeItem* Children(int Index) const;
  TCodeItem* First() const { return ChildCount() > 0 ? FChildren[0] : nullptr; }
  TCodeItem* Last() const { return ChildCount() > 0 ? FChildren[FChildren.size() - 1] : nullptr; }
  TCodeItem* Next() const;
  TCodeItem* Previous() const;
  // The position in the parent; -1 for a root.
  int Index() const { return FParent ? FParent->IndexOfItem(this) : -1; }
  // -1 when X is not a child.
  int IndexOfItem(const TCodeItem* X) const;
  // True when Item is this item or lies below it.
  bool Contains(const TCodeItem* Item) const;

  // The nearest item of a class kind above the item's ParentRef, walking ParentRef.
  TCodeItem* ContainingClass() const;
  // The nearest module item, starting with this item, walking ParentRef; nullptr when none.
  TModuleItem* GetParentModule() const;
  QString ModuleFileName() const;

  // The logical parent when one is set, else Parent.
  TCodeItem* ParentRef() const {
    TCodeItem* ref = FExtras ? FExtras->ParentRef.Get() : nullptr;
    return ref ? ref : FParent;
  }
  // Sets the logical parent. A value whose ParentRef chain leads back to this item would make
  // the chain endless: that is a consistency assertion.
  void SetParentRef(TCodeItem* Value);
  QString ParentRefName() const;
  virtual QString GetParentName() const;
  QString ParentName() const { return GetParentName(); }

  // --- names and lookup ---
  // The item's own language, else that of ParentRef (recursively), else DefaultLanguage.
  TSourceLanguage* Language() const;
  // The language of the item itself; nullptr when the parent's applies.
  TSourceLanguage* OwnLanguage() const;
  void SetLanguage(TSourceLanguage* Value);
  TSourceLanguageKind LanguageKind() const;
  bool SameName(const QString& AName) const;
  virtual int CompareName(const TCodeItem* Item) const;
  virtual int CompareClassNamePath(const TCodeItem* Item) const;
  // The first child whose kind is in Kinds and whose Name is the same text as AName.
  bool FindChild(const QString& AName, TCodeItems Kinds, int& Index) const;
  // The first child that declares AName (DeclaresName): its NamePath is the same text, or it is
  // a declaration of several names ("A, B: Integer") and AName is one of them.
  bool FindChildOnName(const QString& AName, int& Index) const;
  // Whether the item declares AName: here its NamePath is the same text; a field declaring
  // several names at once declares each of them.
  virtual bool DeclaresName(const QString& AName) const;
  void GetItemsOnKind(TCodeItemList& List, TCodeItems Kinds, bool Recurse) const;
  void GetItemsOnName(const QString& AName, TCodeItemList& List, TCodeItems Kinds, bool Recurse) const;
  void GetContainers(TCodeItemList& List, TCodeItems Kinds) const;
  virtual QString NamePath() const { return FName.Text(); }
  QString ClassNamePath() const;
  QString FullNamePath() const;
  QString RefTypeName() const {
    const QString& ref = StoredRefTypeName();
    return ref.isEmpty() ? FName.Text() : ref;
  }
  void SetRefTypeName(const QString& Value);
  QString FullRefTypeNamePath() const;
  // BaseName, or BaseName followed by "<", ParamCount - 1 commas and ">".
  static QString BuildRefTypeName(const QString& BaseName, int ParamCount);
  void AssignRefTypeName(const QString& BaseName, int ParamCount);
  // Template when no child has it as name path; else the first free name built from it.
  QString ChildNameOnTemplate(const QString& Template) const;

  // --- lines and positions ---
  int LineNr() const { return FLineNr; }
  // The other lines keep their values.
  void SetLineNr(int Value);
  int PrologLine() const { return Position(pfPrologLine); }
  // A value below -1 stores -1.
  void SetPrologLine(int Value) { SetPosition(pfPrologLine, Value < -1 ? -1 : Value); }
  int StartLine() const;
  int HeaderEndLine() const;
  void SetHeaderEndLine(int Value) { SetPosition(pfHeaderEndLine, Value); }
  int HeaderEndLineValue() const { return Position(pfHeaderEndLine); }
  void SetHeaderEndLineValue(int Value) { SetPosition(pfHeaderEndLine, Value); }
  virtual int GetEndLine() const;
  int EndLine() const { return GetEndLine(); }
  void SetEndLine(int Value) { SetPosition(pfEndLine, Value); }
  int EndLineValue() const { return Position(pfEndLine); }
  void SetEndLineValue(int Value) { SetPosition(pfEndLine, Value); }
  int EndPos() const { return Position(pfEndPos); }
  void SetEndPos(int Value) { SetPosition(pfEndPos, Value); }
  // The end position the parser gives an item whose text stops before its closing "end": it
  // closes the item where the text stopped, so the range holds only a part of the item.
  static constexpr int cUnterminatedEndPos = 0x7FFFFFFF;
  bool Unterminated() const { return EndPos() == cUnterminatedEndPos; }
  int HeaderEndPos() const { return Position(pfHeaderEndPos); }
  void SetHeaderEndPos(int Value) { SetPosition(pfHeaderEndPos, Value); }
  int ItemStartPos() const { return Position(pfItemStartPos); }
  // Also sets Indention to Value - 1.
  void SetItemStartPos(int Value);
  int Indention() const { return Position(pfIndention); }
  void SetIndention(int Value) { SetPosition(pfIndention, Value); }
  // Head end and end on the same line and column.
  void SetDeclEndPos(int ALineNr, int APos);
  bool HasProlog() const {
    const int prolog = PrologLine();
    return prolog >= 0 && prolog < FLineNr;
  }
  virtual bool ValidPositions() const;
  bool HasBlockInfo() const { return FExtras && FExtras->BlockInfo; }
  // Made zeroed on first use.
  TCodeBlockInfo& BlockInfo();
  void ClearBlockInfo() {
    if (FExtras) FExtras->BlockInfo.reset();
  }
  // Shift the lines at or after the position, of this item (unless it is RefItem) and of all
  // items below it.
  virtual void CodeLinesInserted(const TCodeItem* RefItem, int InsPos, int NrLines);
  virtual void CodeLinesDeleted(const TCodeItem* RefItem, int StartPos, int NrLines);
  virtual TCodeItem* ItemAtLine(int ALineNr) const;
  virtual TCodeItem* ItemAtLineColumn(int ALineNr, int AColumn) const;
  // Where ItemAtLineColumn starts to look at the children: a position before it (the head of
  // the block, or the end of the header) is the item itself.
  void ChildrenStart(int& Line, int& Column) const;

  // --- letting go of a tree ---
  // Clears every link that points at this item and every link the item holds (not those of its
  // children). DetachTreeLinks does it for a whole tree.
  virtual void DetachLinks();

  // --- declarations and descriptions ---
  virtual QString GetDeclaration() const { return FName.Text(); }
  QString Declaration() const { return GetDeclaration(); }
  virtual QString ListDescription() const { return GetDeclaration(); }
  virtual QString GetOneLiner() const { return FExtras ? FExtras->OneLiner : QString(); }
  QString OneLiner() const { return GetOneLiner(); }
  void SetOneLiner(const QString& Value);
  virtual THintDirectives GetHintDirectives() const { return THintDirectives::FromBits(FHintDirectives); }
  THintDirectives HintDirectives() const { return GetHintDirectives(); }
  // Values outside THintDirective are dropped.
  void SetHintDirectives(THintDirectives Value) { FHintDirectives = uint8_t(Value.ToBits() & cHintBits); }
  // Appends the declaration to AStrings, wrapped at AWrapWidth, then indents the appended lines
  // by Indention.
  virtual void WrapDeclaration(TStrings& AStrings, int AIndention, int ATabWidth, int AWrapWidth) const;
  // Copies what makes up the declaration (name, visibility, hint directives, deprecation
  // text, language, attributes, type constraints, reference type name).
  virtual void AssignDeclaration(const TCodeItem* Source);
  // For a code item Source: the declaration, then positions, documentation, one-liner, user
  // options and model tag. Children, parent, ParentRef, kind, region and documentation
  // references are not copied.
  void Assign(const TPersistent* Source) override;

  // --- documentation ---
  // The lines, made empty on first access.
  TStringList& Documentation();
  bool HasDocumentation() const;
  // Copies the lines; nil or empty lines free them instead.
  void SetDocumentation(const TStrings* Value);
  void ClearDocumentation() {
    if (FExtras) FExtras->Documentation.reset();
  }
  virtual void AssignDocToStrings(TStrings& Strings) const;
  TDocItem* DocRefs(TDocKind Kind) const { return FExtras ? FExtras->DocRefs[Kind].Get() : nullptr; }
  void SetDocRefs(TDocKind Kind, TDocItem* Value);
  void ClearDocRefs();

  // --- state, options and checks ---
  virtual void GetStateAttrs(TDictionary& State) const;
  // True when any bit of Index is set.
  bool UserOptions(uint32_t Index) const { return (UserOptionBits() & Index) != 0; }
  void SetUserOptions(uint32_t Index, bool Value);
  uint32_t UserOptionBits() const { return FUserOptions | (FExtras ? FExtras->HighUserOptions : 0u); }
  bool IsFavorite() const { return UserOptions(userOptionFavorite); }
  void SetIsFavorite(bool Value) { SetUserOptions(userOptionFavorite, Value); }
  bool BadFormat() const { return UserOptions(userOptionBadFormat); }
  void SetBadFormat(bool Value) { SetUserOptions(userOptionBadFormat, Value); }
  // scDefault or scStrictProtected and above. Writing True sets scPublic, False the language's
  // private visibility.
  bool IsPublic() const;
  void SetIsPublic(bool Value);
  virtual bool AllowsDefaultRename() const { return true; }
  // The language's identifier validator checks NewName, then CheckDuplicates.
  virtual void CheckNewName(const QString& OldName, const QString& NewName) const;
  // Raises EKvToolsException "\"<NewName>\" already exists" when ParentRef has a child with
  // that name path (nothing when the names are the same text or there is no ParentRef).
  virtual void CheckDuplicates(const QString& OldName, const QString& NewName) const;
  virtual bool IsNameAcceptedInNameSpace(const TCodeItem* NameSpace) const;
  // Frees the children from the last to the first; subclasses extend it. Other fields stay.
  // The destructor does not call it: a subclass frees its own members in its destructor.
  virtual void Clear();
  // For a global or nested routine (IsProcDataItem): a declaration is public or forward, an
  // implementation is neither. False for nil and for every other item.
  static bool IsProcDecl(const TCodeItem* Item);
  static bool IsProcImpl(const TCodeItem* Item);
  // The names of the known types of those kinds, through the registered code item model;
  // nothing without one.
  static void LoadClasses(TStrings& Strings, TCodeItems Kinds, TSourceLanguageKind Language);
  // The same, loaded into a temporary list first, so that Strings changes only once.
  static void LoadClassesBuffered(TStrings& Strings, TCodeItems Kinds, TSourceLanguageKind Language);

  // --- plain fields ---
  const QString& Attributes() const { return FExtras ? FExtras->Attributes : EmptyText(); }
  void SetAttributes(const QString& Value);
  // An object outside code may attach; the item never reads, copies or frees it.
  TObject* COMWrapper() const { return FExtras ? FExtras->COMWrapper : nullptr; }
  void SetCOMWrapper(TObject* Value);
  const QString& DeprecatedInfo() const { return FExtras ? FExtras->DeprecatedInfo : EmptyText(); }
  void SetDeprecatedInfo(const QString& Value);
  TCodeItemKind Kind() const { return FKind; }
  int ModelTag() const { return FExtras ? FExtras->ModelTag : 0; }
  void SetModelTag(int Value);
  const QString& Name() const { return FName.Text(); }
  void SetName(const QString& Value) {
    NameChanging(Value);
    FName = Value;
  }
  const QString& TypeConstraints() const { return FExtras ? FExtras->TypeConstraints : EmptyText(); }
  void SetTypeConstraints(const QString& Value);
  TVisibility Visibility() const { return TVisibility(FVisibility); }
  void SetVisibility(TVisibility Value) { FVisibility = Value; }
  TSourceRegion* Region() const { return FExtras ? FExtras->Region.Get() : nullptr; }
  // A template, so that only the callers need the region class.
  template <class TRegion = TSourceRegion>
  void SetRegion(std::type_identity_t<TRegion>* Value) {
    if (Value || FExtras) Extras().Region.Set(Value);
  }

  // --- what the base asks of the subclasses of other parts of the model ---
  // The module item answers itself; every other item nil.
  virtual TModuleItem* AsModuleItem() const { return nullptr; }
  // The file name of the module item; empty for every other item.
  virtual QString ModuleItemFileName() const { return QString(); }
  // A routine implementation answers its separate declaration; every other item nil.
  virtual TCodeItem* LinkedDeclaration() const { return nullptr; }
  // A routine declaration answers its separate implementation; every other item nil.
  virtual TCodeItem* LinkedImplementation() const { return nullptr; }
  // A global or nested routine answers True.
  virtual bool IsProcDataItem() const { return false; }
  // A routine that carries the forward directive answers True.
  virtual bool HasForwardDirective() const { return false; }
  // A type item (TTypeItem and its descendants) answers itself; every other item nil. A module
  // keeps its type index by this answer (see ModuleItems): a type item needs to do nothing else.
  virtual TTypeItem* AsTypeItem() const { return nullptr; }

protected:
  // An empty text to hand out by reference for a field that is not there.
  static const QString& EmptyText();
  void SetKind(TCodeItemKind Value) { FKind = Value; }
  // Runs once after the factories made and placed the item: construction work that depends
  // on the item's language or place.
  virtual void Created() {}
  // Gives the lists that the item keeps of its own (not its children) no more room than they
  // take; FitChildLists calls it for every item of the tree.
  virtual void FitOwnLists() {}
  // Tree changes, for whoever keeps an index of the items below it (the module's type index):
  // SubtreeInserted is called on the new parent and every ancestor after Subtree (with all its
  // descendants) was inserted; SubtreeRemoving on the parent and every ancestor before Subtree
  // leaves them, moved away or about to be freed. Freeing an item frees its subtree without
  // these calls: the subtree is no longer below anyone then.
  virtual void SubtreeInserted(TCodeItem* Subtree);
  virtual void SubtreeRemoving(TCodeItem* Subtree);
  // Called before the name becomes NewName (which may be the name it has), for a class that
  // keeps a text made from the name.
  virtual void NameChanging(const QString& NewName) { (void)NewName; }
  // The field of a class of items that mostly has a reference type name (routines, classes);
  // nullptr keeps it in the extras. Not called while the item is made or freed.
  virtual TPooledText* OwnRefTypeName() { return nullptr; }
  // Fields that few items of a subclass have and that its objects keep no room for, in the
  // extras, made on first use (one class of an item's ancestors uses the slot: TMemberItem).
  struct TClassRare {
    virtual ~TClassRare() = default;
  };
  TClassRare* ClassRare() const { return FExtras ? FExtras->ClassRare.get() : nullptr; }
  void SetClassRare(std::unique_ptr<TClassRare> Value) { Extras().ClassRare = std::move(Value); }
  // A byte of the item's own that a subclass keeps small fields in (one class of an item's
  // ancestors uses it: TFieldItem); 0 in a new item.
  uint8_t ClassBits() const { return FClassBits; }
  void SetClassBits(uint8_t Value) { FClassBits = Value; }

private:
  // The fields most items leave empty, kept apart so that an item without them is small: a
  // unit's tree holds hundreds of thousands of items.
  struct TExtras {
    KYX_SLOT_HEAP_OBJECT
    QString Attributes;
    std::unique_ptr<TCodeBlockInfo> BlockInfo;
    TObject* COMWrapper = nullptr;
    QString DeprecatedInfo;
    std::array<TItemLink<TDocItem>, 2> DocRefs;
    std::unique_ptr<TStringList> Documentation;
    int32_t ModelTag = 0;
    // The user option bits above the eight that the item holds itself.
    uint32_t HighUserOptions = 0;
    QString OneLiner;
    TItemLink<TCodeItem> ParentRef;
    TItemLink<TSourceRegion> Region;
    QString TypeConstraints;
    // The item's own language when it has no number of its own (see FLanguageNumber).
    TSourceLanguage* Language = nullptr;
    // The reference type name of an item whose class keeps none of its own.
    TPooledText RefTypeName;
    // The positions that do not fit in their byte, where FPositions holds cWidePosition.
    std::array<int32_t, 7> WidePositions{};
    std::unique_ptr<TClassRare> ClassRare;
  };
  // The extras, made on first use.
  TExtras& Extras();

  static void CheckParentGiven(const TCodeItem* AParent);
  void CheckNewChild(const TCodeItem* Child) const;
  static constexpr uint8_t cOwnLanguageInExtras = 255;
  void CopyOwnLanguage(const TCodeItem* Source) {
    if (Source->FLanguageNumber == cOwnLanguageInExtras)
      SetLanguage(Source->OwnLanguage());
    else
      FLanguageNumber = Source->FLanguageNumber;
  }
  void CheckRecursion(const TCodeItem* Child) const;
  const QString& StoredRefTypeName() const;

  // The lines but LineNr and the columns are kept in one byte each, as a distance from an
  // origin: the lines from LineNr, Indention from ItemStartPos - 1, the other columns from
  // cColumnOrigin (so that columns 0 to 254 fit). A line that has its unset value (0 for the
  // end lines, -1 for the prolog) is kept as cUnsetLine, whatever LineNr is, so that placing
  // an item moves nothing out of its byte. A value that does not fit lives in the extras.
  enum TPositionField : uint8_t {
    pfEndLine,
    pfHeaderEndLine,
    pfPrologLine,
    pfEndPos,
    pfHeaderEndPos,
    pfItemStartPos,
    pfIndention,
    pfCount
  };
  static constexpr int8_t cWidePosition = INT8_MIN;
  static constexpr int8_t cUnsetLine = INT8_MIN + 1;
  static constexpr int cColumnOrigin = 127;
  static constexpr bool IsLineField(TPositionField Field) { return Field <= pfPrologLine; }
  static constexpr int UnsetLine(TPositionField Field) { return Field == pfPrologLine ? -1 : 0; }
  int PositionOrigin(TPositionField Field) const {
    if (IsLineField(Field)) return FLineNr;
    return Field == pfIndention ? Position(pfItemStartPos) - 1 : cColumnOrigin;
  }
  int Position(TPositionField Field) const {
    const int8_t stored = FPositions[Field];
    if (stored == cWidePosition) return FExtras->WidePositions[Field];
    if (stored == cUnsetLine && IsLineField(Field)) return UnsetLine(Field);
    return PositionOrigin(Field) + stored;
  }
  void SetPosition(TPositionField Field, int Value);
  void AttachChild(std::unique_ptr<TCodeItem> Child);
  // Moves the lines at or after Position by NrLines, up or down.
  void ShiftLines(int Position, int NrLines, bool Down);

  // Ordered by size, so that no padding lies between them.
  TChildList FChildren;
  std::unique_ptr<TExtras> FExtras;
  TPooledText FName;
  TCodeItem* FParent = nullptr;
  int32_t FLineNr = -1;
  // By TPositionField: unset lines, columns 0 and Indention 0 (ItemStartPos 0 less one, plus 1).
  std::array<int8_t, pfCount> FPositions{cUnsetLine,     cUnsetLine,     cUnsetLine, -cColumnOrigin,
                                         -cColumnOrigin, -cColumnOrigin, 1};
  uint8_t FUserOptions = 0;
  TCodeItemKind FKind = ckNone;
  // The item's own language by its number in the table of languages (CodeItems.cpp): 0 for
  // none, cOwnLanguageInExtras when the table is full and the extras hold it.
  uint8_t FLanguageNumber = 0;
  // The visibility and the hint directives share a byte.
  static constexpr uint64_t cHintBits = AllHintDirectives.ToBits();
  static_assert(scAutomated < 8 && cHintBits < 32, "visibility and hint directives fit in their bits");
  uint8_t FVisibility : 3 = scDefault;
  uint8_t FHintDirectives : 5 = 0;
  uint8_t FClassBits = 0;
};

// A tag comment kept in the tree.
class TKvTagData : public TCodeItem {
public:
  TKvTagData();
  const char* ClassName() const override { return "TKvTagData"; }
};

// --- free routines of the code model --------------------------------------------------------

// The message of a rename or add whose name Name is taken: "<Name>" already exists.
QString QuotedExistsMessage(const QString& Name);

// Not empty, an ASCII letter or "_" first, then ASCII letters, digits or "_".
bool IsValidBasicIdent(QStringView Ident);
// The same, but a letter is any character of a Unicode letter category.
bool IsValidExtendedIdent(QStringView Ident);
// The hint directive text, with one blank in front when it is not empty.
QString SpaceHintDirsStr(THintDirectives Dirs, const QString& DeprecatedInfo, const QString& Separator);
TClassKind CodeItemKindToClassKind(TCodeItemKind Kind);
TCodeItemKind ClassKindToCodeItemKind(TClassKind Kind);
// The keyword of a class kind; the language does not change it.
QString ClassKindStr(TClassKind Kind, TSourceLanguageKind Language = lanPascal);
// The first class kind from clClass to clModule whose keyword equals Value ignoring case.
TClassKind StrToClassKind(const QString& Value, TSourceLanguageKind Language = lanPascal);
QString ModuleSectionStr(TModuleSectionKind Kind);
QString ClassDirectiveStr(TClassDirective Directive);
// "abstract", else "sealed", else empty.
QString PascalClassDirectiveStr(TClassDirectives Directives);
QString FieldKindStr(TFieldKind Kind);
TCodeSectionKind FieldKindToSectionKind(TFieldKind Kind);
// Empty for cskUndefined.
QString CodeSectionKindStr(TCodeSectionKind Kind);
QString ErrorTypeStr(TSourceMessageType Value);
QString DelphiLanguageModeAsStr(TDelphiLanguageMode Mode);
// The display names of dlmDelphiXE9Win32 to dlmDelphi12Win32, in one update bracket.
void LoadDelphiLanguageModes(TStrings& Strings);
QString CodeItemDisplayName(const TCodeItem* Item);
QString CodeItemDisplayName(TCodeItemKind Kind, TSourceLanguageKind Language);
QString CodeItemDisplayNamePlural(TCodeItemKind Kind, TSourceLanguageKind Language);
// The method kind whose keyword equals S ignoring case (texts of at least 6 characters).
bool StrToPascalMethodKind(QStringView S, TMethodKind& MethodKind);
// Every method kind but mkMethod converts to its keyword and back (consistency assertion).
void CheckMethodKinds();
// Sort rank: mkFunction and mkMethod rank like mkProcedure; the others by ordinal.
int MethodKindOrderValue(TMethodKind MK);
// The item that a bookmark stands for: the outermost declaration below a container, when its
// kind can be marked; nullptr otherwise.
TCodeItem* NormalizeBookmarkableItem(TCodeItem* Item);
// Container: the nearest container of Item; Item: the outermost item below it, taken at its
// declaration.
void GetNormalizedContainerAndItem(TCodeItem*& Item, TCodeItem*& Container);

// Clears every link that points into the tree of Root (at an item, or at a documentation block
// or region a module owns) and every link the tree holds. Freeing the tree afterwards touches
// nothing outside it, so that another thread may free it while this one goes on.
void DetachTreeLinks(TCodeItem* Root);

}  // namespace kyx
