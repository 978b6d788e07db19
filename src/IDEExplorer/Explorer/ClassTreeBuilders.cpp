#include "IDEExplorer/Explorer/ClassTreeBuilders.h"

#include "Caches/ModuleCaches.h"
#include "Common/Kyx.ImagesConst.h"
#include "Controls/ComCtrlsEx.TreeView.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/ClassItems.h"
#include "Engine/IdentValidators.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/DebugLog.h"

#include <algorithm>
#include <vector>

namespace kyx {

// --- the outline sink ------------------------------------------------------------------------

TExplorerNodeSink::TNode TOutlineNodeSink::AddNode(TNode Parent, const QString& Text, int ImageIndex, TCodeItem* Item,
                                                   bool Bold) {
  const int parent = static_cast<int>(reinterpret_cast<intptr_t>(Parent)) - 1;
  const int index = static_cast<int>(FNodes.size());
  TOutlineNode& node = FNodes.emplace_back();
  node.Text = Text;
  node.ImageIndex = ImageIndex;
  node.Item = Item;
  node.Bold = Bold;
  int& last = parent >= 0 ? FNodes[size_t(parent)].LastChild : FLastTop;
  if (last >= 0)
    FNodes[size_t(last)].NextSibling = index;
  else if (parent >= 0)
    FNodes[size_t(parent)].FirstChild = index;
  else
    FFirstTop = index;
  last = index;
  node.Level = parent >= 0 ? FNodes[size_t(parent)].Level + 1 : 0;
  return reinterpret_cast<TNode>(static_cast<intptr_t>(index + 1));
}

template <class F>
void TOutlineNodeSink::ForEachInOrder(F&& Visit) const {
  // Without recursion: the nodes still to visit, the next sibling of each on top of its parent.
  std::vector<int> pending;
  if (FFirstTop >= 0) pending.push_back(FFirstTop);
  while (!pending.empty()) {
    const int node = pending.back();
    pending.pop_back();
    Visit(node);
    const TOutlineNode& n = FNodes[size_t(node)];
    if (n.NextSibling >= 0) pending.push_back(n.NextSibling);
    if (n.FirstChild >= 0) pending.push_back(n.FirstChild);
  }
}

void TOutlineNodeSink::AppendLines(int Node, QStringList& Lines) const {
  const TOutlineNode& node = FNodes[size_t(Node)];
  QString line = QString(node.Level * 2, u' ') + node.Text + QStringLiteral(" [") + QString::number(node.ImageIndex) +
                 u']';
  if (node.Bold) line += QStringLiteral(" bold");
  Lines << line;
}

QStringList TOutlineNodeSink::Lines() const {
  QStringList lines;
  ForEachInOrder([&](int Node) { AppendLines(Node, lines); });
  return lines;
}

QString TOutlineNodeSink::Text() const {
  QString text;
  for (const QString& line : Lines()) text += line + u'\n';
  return text;
}

std::vector<TCodeItem*> TOutlineNodeSink::Items() const {
  std::vector<TCodeItem*> result;
  ForEachInOrder([&](int Node) { result.push_back(FNodes[size_t(Node)].Item); });
  return result;
}

TCodeItem* TOutlineNodeSink::ItemOfText(const QString& Text) const {
  for (const TOutlineNode& node : FNodes)
    if (node.Text == Text) return node.Item;
  return nullptr;
}

std::vector<TCodeItem*> TOutlineNodeSink::ChildItemsOf(const QString& Text) const {
  std::vector<TCodeItem*> result;
  for (const TOutlineNode& node : FNodes)
    if (node.Text == Text) {
      for (int child = node.FirstChild; child >= 0; child = FNodes[size_t(child)].NextSibling)
        result.push_back(FNodes[size_t(child)].Item);
      break;
    }
  return result;
}

// --- the tree view sink ----------------------------------------------------------------------

TExplorerNodeSink::TNode TTreeViewNodeSink::AddNode(TNode Parent, const QString& Text, int ImageIndex, TCodeItem* Item,
                                                    bool Bold) {
  TTreeNode* node = FTreeView->Items().AddChildObject(static_cast<TTreeNode*>(Parent), Text, Item);
  SetNodeImageIndex(node, ImageIndex);
  if (Bold) SetNodeBoldState(node, true);
  return node;
}

void TTreeViewNodeSink::Expand(TNode Node, bool Recurse) {
  if (Node) static_cast<TTreeNode*>(Node)->Expand(Recurse);
}

// --- the recording sink ----------------------------------------------------------------------

namespace {

// A recorded node's handle is its index plus one, so that no node is null.
int RecordedIndex(TExplorerNodeSink::TNode Node) { return static_cast<int>(reinterpret_cast<intptr_t>(Node)) - 1; }

}  // namespace

TExplorerNodeSink::TNode TRecordingNodeSink::AddNode(TNode Parent, const QString& Text, int ImageIndex, TCodeItem* Item,
                                                     bool Bold) {
  const int parent = RecordedIndex(Parent);
  TRecordedNode node;
  node.Text = Text;
  node.ImageIndex = ImageIndex;
  node.Item = Item;
  node.Bold = Bold;
  FNodes.push_back(std::move(node));
  const int index = static_cast<int>(FNodes.size()) - 1;
  if (parent >= 0)
    FNodes[size_t(parent)].Children.push_back(index);
  else
    FTopLevel.push_back(index);
  return reinterpret_cast<TNode>(static_cast<intptr_t>(index + 1));
}

void TRecordingNodeSink::Expand(TNode Node, bool Recurse) {
  const int index = RecordedIndex(Node);
  if (index >= 0) FExpands.emplace_back(index, Recurse);
}

void TRecordingNodeSink::SetNodeText(TNode Node, const QString& Text) {
  const int index = RecordedIndex(Node);
  if (index >= 0 && index < NodeCount()) FNodes[size_t(index)].Text = Text;
}

void TRecordingNodeSink::ApplyTo(TTreeViewEx* TreeView) const {
  std::vector<TTreeNode*> placed(FNodes.size(), nullptr);
  ApplyChildren(TreeView, nullptr, FTopLevel, placed);
  for (const auto& [index, recurse] : FExpands)
    if (TTreeNode* node = placed[size_t(index)]) node->Expand(recurse);
}

void TRecordingNodeSink::ApplyChildren(TTreeViewEx* TreeView, TTreeNode* Parent, const std::vector<int>& Wanted,
                                       std::vector<TTreeNode*>& Placed) const {
  const auto count = [&] { return Parent ? Parent->childCount() : TreeView->topLevelItemCount(); };
  const auto at = [&](int Index) {
    return static_cast<TTreeNode*>(Parent ? Parent->child(Index) : TreeView->topLevelItem(Index));
  };
  const auto same = [&](int Index, int Recorded) {
    const TTreeNode* node = at(Index);
    const TRecordedNode& r = FNodes[size_t(Recorded)];
    return node->ImageIndex() == r.ImageIndex && node->Text() == r.Text;
  };
  const int existing = count();
  const int wanted = static_cast<int>(Wanted.size());
  // The nodes that stay where they are: a run at the start and one at the end.
  int head = 0;
  while (head < existing && head < wanted && same(head, Wanted[size_t(head)])) ++head;
  int tail = 0;
  while (tail < existing - head && tail < wanted - head &&
         same(existing - 1 - tail, Wanted[size_t(wanted - 1 - tail)]))
    ++tail;
  // Between them, as many nodes as both have are changed in place; the rest of the old ones
  // go, the rest of the new ones are made.
  const int changed = std::min(existing - head - tail, wanted - head - tail);
  for (int i = existing - tail - 1; i >= head + changed; --i) delete at(i);
  // Made as the tree makes its nodes: before the node now at their place, or at the end.
  for (int i = head + changed; i < wanted - tail; ++i) {
    const QString& text = FNodes[size_t(Wanted[size_t(i)])].Text;
    if (i < count())
      TreeView->Items().Insert(at(i), text);
    else
      TreeView->Items().AddChild(Parent, text);
  }
  for (int i = 0; i < wanted; ++i) {
    TTreeNode* node = at(i);
    const TRecordedNode& r = FNodes[size_t(Wanted[size_t(i)])];
    if (node->Text() != r.Text) node->SetText(r.Text);
    SetNodeImageIndex(node, r.ImageIndex);
    SetNodeBoldState(node, r.Bold);
    node->SetData(r.Item);
    Placed[size_t(Wanted[size_t(i)])] = node;
    ApplyChildren(TreeView, node, r.Children, Placed);
    // A node built afresh without children is not expanded.
    if (node->childCount() == 0 && node->isExpanded()) node->setExpanded(false);
  }
}

// --- reference items -------------------------------------------------------------------------

TCodeItem* TExplorerReferenceHost::CreateReferenceItem(TKyxCustomItemKind Kind, TClassKind ClassKind) {
  switch (Kind) {
    case xckAncestorRef:
      return TExplorerReferenceItem::CreateOwned<TAncestorRef>(this, ClassKind);
    case xckInterfaceRef:
      return TExplorerReferenceItem::CreateOwned<TInterfaceRef>(this);
    case xckRegionRef:
    case xckSearchResults:
      return TExplorerReferenceItem::CreateOwned<TExplorerReferenceItem>(this, Kind);
    default:
      OutputDebugStr(QStringLiteral("CreateReferenceItem: no reference item of custom kind %1").arg(int(Kind)), 0);
      return nullptr;
  }
}

TKyxCustomItemKind TExplorerReferenceHost::GetCustomItemKind(const TCodeItem* Item) {
  if (!Item || Item->Kind() != ckCustom) return xckNone;
  const auto* custom = dynamic_cast<const TKyxCustomItem*>(Item);
  return custom ? custom->CustomKind() : xckNone;
}

bool TExplorerReferenceHost::GetAncestorRefKind(TTreeNode* Node, TCodeItem*& Item, TClassKind& ClassKind) {
  Item = Node ? static_cast<TCodeItem*>(Node->Data()) : nullptr;
  if (GetCustomItemKind(Item) != xckAncestorRef) return false;
  TTreeNode* child = Node->GetFirstChild();
  const auto* cls = child ? dynamic_cast<const TClassItem*>(static_cast<TCodeItem*>(child->Data())) : nullptr;
  if (!cls) return false;
  ClassKind = cls->ClassKind();
  return true;
}

TSourceLanguage* TExplorerReferenceHost::Language() const { return FLanguage ? FLanguage : DefaultLanguage; }

void TExplorerReferenceHost::NavigateToType(const QString&, TClassKind) {}

bool TExplorerReferenceItem::Edit() {
  if (CustomKind() != xckAncestorRef && CustomKind() != xckInterfaceRef) return false;
  TSourceLanguage* language = FExplorer->Language();
  SetLanguage(language);
  const QString resolved = language ? language->ResolveRefTypeName(RefTypeName()) : RefTypeName();
  SetRefTypeName(resolved);
  OutputDebugStr(QStringLiteral("Navigating, to Ref Type Name = ") + resolved, 0);
  FExplorer->NavigateToType(resolved, FClassKind);
  return false;
}

// --- captions and severities -----------------------------------------------------------------

QString ParsingErrorsCaption() { return QStringLiteral("Parsing Errors"); }
QString ParsingWarningsCaption() { return QStringLiteral("Parsing Warnings"); }
QString ParsingHintsCaption() { return QStringLiteral("Parsing Hints"); }

TSourceMessageType MostSevereMessageType(const TMessagesItem* Messages) {
  TSourceMessageType result = smtInfo;
  if (!Messages) return result;
  for (int i = 0; i < Messages->MsgCount(); ++i) result = std::min(result, Messages->Messages(i)->MessageType());
  for (int i = 0; i < Messages->ChildCount() && result != smtError; ++i)
    if (const auto* child = dynamic_cast<const TMessagesItem*>(Messages->Children(i)))
      result = std::min(result, MostSevereMessageType(child));
  return result;
}

QString ReducedAncestorName(const TClassItem* C) {
  if (!C || C->Ancestor().isEmpty()) return QString();
  TSourceLanguage* language = C->Language();
  if (!language) return C->Ancestor();
  return language->IdentValidator()->ExtractRefTypeName(C->Ancestor(), true);
}

int MessageTypeImage(TSourceMessageType Type) {
  switch (Type) {
    case smtError:
      return KYXIMG_ERRORS;
    case smtWarning:
      return KYXIMG_WARNINGS;
    default:
      return KYXIMG_HINTS;
  }
}

namespace {

// Whether a messages item or one below it holds a message.
bool HoldsMessages(const TMessagesItem* Messages) {
  if (Messages->MsgCount() > 0) return true;
  for (int i = 0; i < Messages->ChildCount(); ++i)
    if (const auto* child = dynamic_cast<const TMessagesItem*>(Messages->Children(i)); child && HoldsMessages(child))
      return true;
  return false;
}

}  // namespace

// --- the builder -----------------------------------------------------------------------------

TClassTreeBuilder::TClassTreeBuilder(TExplorerNodeSink& ATreeView, TCreateReferenceEvent AOnCreateReference,
                                     TModuleItem* AModule, TDesignerInterface* ADesigner)
    : FContainerTypes{ckModule, ckNameSpace, ckClass, ckInterface, ckRecord, ckObject, ckDispInterface, ckHelper,
                      ckRecordHelper},
      FDesigner(ADesigner),
      FLanguage(AModule ? AModule->Language() : DefaultLanguage),
      FModule(AModule),
      FOnCreateReference(std::move(AOnCreateReference)),
      FTreeView(ATreeView) {}

TClassTreeBuilder::~TClassTreeBuilder() = default;

bool TClassTreeBuilder::SameName(const QString& Name1, const QString& Name2) const {
  return FLanguage ? FLanguage->SameText(Name1, Name2) : SameTextAscii(Name1, Name2);
}

QString TClassTreeBuilder::ReducedAncestor(const TClassItem* C) const {
  if (const int entry = EntryOf(C); entry >= 0) return FAncestors[size_t(FEntries[size_t(entry)].Ancestor)].Reduced;
  return ReducedAncestorName(C);
}

bool TClassTreeBuilder::IsUnhandled(const TClassItem* C) const {
  const int entry = EntryOf(C);
  return entry >= 0 && !FHandled[size_t(entry)];
}

int TClassTreeBuilder::EntryOf(const TClassItem* C) const {
  if (FEntries.empty()) return -1;
  if (!FEntryOfClass) {
    FEntryOfClass = std::make_unique<QHash<const TClassItem*, int>>();
    FEntryOfClass->reserve(qsizetype(FEntries.size()));
    for (size_t i = 0; i < FEntries.size(); ++i) FEntryOfClass->insert(FEntries[i].Class, int(i));
  }
  return FEntryOfClass->value(C, -1);
}

TStringList& TClassTreeBuilder::Classes() const {
  if (!FClasses) {
    FClasses = std::make_unique<TStringList>();
    FClasses->SetCaseSensitive(FCaseSensitive);
    FClasses->SetDuplicates(TDuplicates::dupAccept);
    FClasses->SetCapacity(static_cast<int>(FSortedOrder.size()));
    for (const int entry : FSortedOrder)
      FClasses->AddObject(RefNameOf(FEntries[size_t(entry)]).toString(), FEntries[size_t(entry)].Class);
    // In order already: the sort a sorted list makes keeps it so.
    if (FCaseSensitive) FClasses->SetSorted(true);
  }
  return *FClasses;
}

size_t TClassTreeBuilder::NameHash(QStringView Name) const {
  // FNV-1a over the UTF-16 units, ASCII letters folded as the language's name key folds them.
  size_t hash = size_t(14695981039346656037ull);
  for (const QChar c : Name) {
    char16_t unit = c.unicode();
    if (!FCaseSensitive && unit >= u'A' && unit <= u'Z') unit = char16_t(unit + 32);
    hash = (hash ^ unit) * size_t(1099511628211ull);
  }
  return hash ^ (hash >> 29);
}

int TClassTreeBuilder::AddKeyText(QStringView Text) {
  const int start = static_cast<int>(FKeyChars.size());
  FKeyChars.insert(FKeyChars.end(), Text.utf16(), Text.utf16() + Text.size());
  return start;
}

bool TClassTreeBuilder::SameKey(QStringView Name1, QStringView Name2) const {
  return FCaseSensitive ? Name1 == Name2 : SameTextAscii(Name1, Name2);
}

int TClassTreeBuilder::FindGroup(QStringView Name) const {
  if (FGroupSlots.empty()) return -1;
  const size_t hash = NameHash(Name);
  const size_t mask = FGroupSlots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const auto& [slotHash, slot] = FGroupSlots[i];
    if (slot == 0) return -1;
    if (slotHash == hash && SameKey(FGroups[size_t(slot - 1)].Name, Name)) return slot - 1;
  }
}

int TClassTreeBuilder::AddGroup(QStringView Name, size_t Hash) {
  const size_t mask = FGroupSlots.size() - 1;
  for (size_t i = Hash & mask;; i = (i + 1) & mask) {
    auto& [slotHash, slot] = FGroupSlots[i];
    if (slot == 0) {
      FGroups.push_back(TNameGroup{Name, Hash});
      slotHash = Hash;
      slot = static_cast<int>(FGroups.size());
      return slot - 1;
    }
    if (slotHash == Hash && SameKey(FGroups[size_t(slot - 1)].Name, Name)) return slot - 1;
  }
}

int TClassTreeBuilder::ClassImage(const TClassItem* C) const {
  if (FDesigner && FDesigner->IsDesignerClass(C->Name())) return KYXIMG_FORM_CLASS;
  return KYXIMG_FORM_CLASS + static_cast<int>(C->ClassKind());
}

void TClassTreeBuilder::RebuildTree(TContentsDisplayMode Mode) {
  // The look-ups by text address hold only while the texts do: the model may have changed
  // since an earlier rebuild.
  ClearTextMemos();
  FHierarchyErrors = false;
  FDispMode = Mode;
  FModuleNode = nullptr;
  if (!FModule) return;
  if (Mode == dmHierarchy) {
    RebuildHierarchy();
    return;
  }
  InsertContainment(FModule, FContainerTypes - TCodeItems{ckModule}, nullptr);
  FModuleNode = FTreeView.AddNode(nullptr, QStringLiteral("Module"), KYXIMG_UNIT_FOLDER, FModule, false);
  if (FShowContainedRegions) InsertRegionsOf(FModuleNode, FModule);
}

void TClassTreeBuilder::InsertContainment(TCodeItem* X, TCodeItems Kinds, TNode Parent) {
  TNode node = Parent;
  const TCodeItemKind kind = X->Kind();
  if (kind == ckModule) {
    if (Kinds.Contains(ckModule)) {
      node = FTreeView.AddNode(Parent, QStringLiteral("Module"), KYXIMG_UNIT_FOLDER, X, false);
      FModuleNode = node;
    }
  } else if (kind == ckNameSpace) {
    node = FTreeView.AddNode(Parent, X->Name(), KYXIMG_PACKAGE, X, false);
  } else if (ClassKinds.Contains(kind)) {
    if (auto* cls = dynamic_cast<TClassItem*>(X)) node = CreateClassNode(Parent, cls);
  } else {
    return;
  }
  if ((kind == ckModule || kind == ckNameSpace) && node != Parent && FShowContainedRegions) InsertRegionsOf(node, X);

  // The children of the kinds; those of include files stand where their include directive is.
  TCodeItemList children;
  std::function<void(TCodeItem*)> collect = [&](TCodeItem* Container) {
    const int count = Container->ChildCount();
    for (int i = 0; i < count; ++i) {
      TCodeItem* child = Container->Children(i);
      if (Kinds.Contains(child->Kind()))
        children.push_back(child);
      else if (child->Kind() == ckModuleSection && dynamic_cast<TIncludeFileItem*>(child))  // an include file's kind
        collect(child);
    }
  };
  collect(X);
  if (FDispMode == dmSorted)
    std::stable_sort(children.begin(), children.end(),
                     [](const TCodeItem* A, const TCodeItem* B) { return A->CompareName(B) < 0; });
  for (TCodeItem* child : children) InsertContainment(child, Kinds, node);
}

TExplorerNodeSink::TNode TClassTreeBuilder::CreateClassNode(TNode Parent, TClassItem* C) {
  if (const int entry = EntryOf(C); entry >= 0) FHandled[size_t(entry)] = 1;
  return AddClassNode(Parent, C);
}

TExplorerNodeSink::TNode TClassTreeBuilder::CreateClassNode(TNode Parent, int Entry) {
  FHandled[size_t(Entry)] = 1;
  const TClassEntry& entry = FEntries[size_t(Entry)];
  return AddClassNode(Parent, entry.Class, *entry.Text, entry.Image, entry.Bold, entry.Interfaces);
}

void TClassTreeBuilder::GetClassNode(TClassItem* C, TClassNode& Node) {
  Node.Text = C->Name();
  if (FDispMode == dmHierarchy && FQualifyNestedClasses)
    for (const TCodeItem* outer = C->Parent(); outer && ClassKinds.Contains(outer->Kind()); outer = outer->Parent())
      Node.Text = outer->Name() + u'.' + Node.Text;
  Node.Image = ClassImage(C);
  Node.Bold = C->BadFormat();
  if (FShowInterfaceSupport) Node.Interfaces = InterfacesOf(C);
}

void TClassTreeBuilder::ReadClassEntry(TClassItem* C, TClassEntry& Entry) {
  Entry.Text = &C->Name();
  if (FDispMode == dmHierarchy && FQualifyNestedClasses) {
    const TCodeItem* outer = C->Parent();
    if (outer && ClassKinds.Contains(outer->Kind())) {
      QString text = C->Name();
      for (; outer && ClassKinds.Contains(outer->Kind()); outer = outer->Parent()) text = outer->Name() + u'.' + text;
      FQualifiedTexts.push_back(std::move(text));
      Entry.Text = &FQualifiedTexts.back();
    }
  }
  Entry.Image = ClassImage(C);
  Entry.Bold = C->BadFormat();
  Entry.ClassKind = C->ClassKind();
  if (FShowInterfaceSupport) Entry.Interfaces = InterfacesOf(C);
}

TExplorerNodeSink::TNode TClassTreeBuilder::AddClassNode(TNode Parent, TClassItem* C) {
  TClassNode data;
  GetClassNode(C, data);
  return AddClassNode(Parent, C, data.Text, data.Image, data.Bold, data.Interfaces);
}

TExplorerNodeSink::TNode TClassTreeBuilder::AddClassNode(TNode Parent, TClassItem* C, const QString& Text, int Image,
                                                         bool Bold, int Interfaces) {
  TNode node = FTreeView.AddNode(Parent, Text, Image, C, Bold);
  if (FShowInterfaceSupport && Interfaces >= 0)
    for (const QString& name : FInterfaceLists[size_t(Interfaces)]) {
      TCodeItem* ref = FOnCreateReference(xckInterfaceRef, clInterface);
      if (!ref) continue;
      ref->SetName(name);
      FTreeView.AddNode(node, name, KYXIMG_INTERFACE_REFERENCE, ref, false);
    }
  if (FShowContainedRegions) InsertRegionsOf(node, C);
  return node;
}

void TClassTreeBuilder::InsertRegionsOf(TNode Node, TCodeItem* Item) {
  TSourceRegion* region = Item->Kind() == ckModule ? FModule->Regions() : Item->Region();
  if (!region) region = FModule->Regions();
  if (region) InsertContainedRegions(Node, region, Item);
}

void TClassTreeBuilder::InsertContainedRegions(TNode Node, TSourceRegion* Region, TCodeItem* Item) {
  for (int i = 0; i < Region->Count(); ++i) {
    TSourceRegion* child = Region->Children(i);
    if (child->StartEntity() != Item && child->EndEntity() != Item) continue;
    TCodeItem* ref = FOnCreateReference(xckRegionRef, clUndefined);
    if (!ref) continue;
    ref->SetName(child->Name());
    ref->SetLineNr(child->LineNr());
    ref->SetEndLine(child->EndLine());
    ref->SetRegion(child);
    TNode node = FTreeView.AddNode(Node, child->Name(), KYXIMG_FILTER_REGION, ref, false);
    InsertContainedRegions(node, child, Item);
  }
}

TExplorerNodeSink::TNode TClassTreeBuilder::AddAncestorRefNode(const QString& Name, TClassKind ClassKind) {
  TCodeItem* ref = FOnCreateReference(xckAncestorRef, ClassKind);
  if (!ref) return nullptr;
  ref->SetName(Name);
  QString text = Name;
  if (TModuleCache* cache = ModuleCacheIfExists())
    if (const TClassItem* found = cache->FindClassByRefTypeName(Name, ClassKinds)) text = found->Name();
  return FTreeView.AddNode(nullptr, text, KYXIMG_CLASS_REFERENCE, ref, false);
}

size_t TClassTreeBuilder::TAddressIndex::SlotOf(const void* Key) const {
  const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(Key));
  return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 20) & (FSlots.size() - 1);
}

int TClassTreeBuilder::TAddressIndex::Find(const void* Key) const {
  if (FSlots.empty()) return -1;
  const size_t mask = FSlots.size() - 1;
  for (size_t i = SlotOf(Key);; i = (i + 1) & mask) {
    if (FSlots[i].first == Key) return FSlots[i].second;
    if (!FSlots[i].first) return -1;
  }
}

void TClassTreeBuilder::TAddressIndex::Insert(const void* Key, int Value) {
  if (2 * (FCount + 1) > FSlots.size()) {
    std::vector<std::pair<const void*, int>> old(std::max<size_t>(64, 2 * FSlots.size()), {nullptr, 0});
    old.swap(FSlots);
    FCount = 0;
    for (const auto& [key, value] : old)
      if (key) Insert(key, value);
  }
  const size_t mask = FSlots.size() - 1;
  size_t i = SlotOf(Key);
  while (FSlots[i].first) i = (i + 1) & mask;
  FSlots[i] = {Key, Value};
  ++FCount;
}

int TClassTreeBuilder::AncestorOf(const TClassItem* C) {
  const QString& ancestor = C->Ancestor();
  // Entry 0 is the empty name of the classes without an ancestor.
  if (FAncestors.empty()) FAncestors.push_back(TAncestorText{});
  // The address first: the text itself is read only for the first class that names it.
  const bool shared = C->Language() == FLanguage;
  if (shared)
    if (const int found = FAncestorOfText.Find(&ancestor); found >= 0) return found;
  if (ancestor.isEmpty()) {
    if (shared) FAncestorOfText.Insert(&ancestor, 0);
    return 0;
  }
  TAncestorText text;
  text.Reduced = ReducedAncestorName(C);
  text.Length = static_cast<int>(text.Reduced.size());
  text.Start = AddKeyText(text.Reduced);
  FAncestors.push_back(std::move(text));
  const int result = static_cast<int>(FAncestors.size()) - 1;
  if (shared) FAncestorOfText.Insert(&ancestor, result);
  return result;
}

int TClassTreeBuilder::InterfacesOf(const TClassItem* C) {
  const QString& text = C->Interfaces();
  const bool shared = C->Language() == FLanguage && C->SupportsInterfaces();
  if (shared)
    if (const int found = FInterfacesOfText.Find(&text); found >= 0) return found;
  TStringList list;
  C->GetInterfaces(list);
  QStringList interfaces;
  interfaces.reserve(list.Count());
  for (int i = 0; i < list.Count(); ++i) interfaces << list.Strings(i);
  FInterfaceLists.push_back(std::move(interfaces));
  const int result = static_cast<int>(FInterfaceLists.size()) - 1;
  if (shared) FInterfacesOfText.Insert(&text, result);
  return result;
}

void TClassTreeBuilder::ClearTextMemos() {
  FAncestorOfText.Clear();
  FInterfacesOfText.Clear();
  FInterfaceLists.clear();
}

void TClassTreeBuilder::ClearHierarchy() {
  FClasses.reset();
  FEntryOfClass.reset();
  FEntries.clear();
  FNext.clear();
  FFirstBelow.clear();
  FAncestorGroup.clear();
  FHandled.clear();
  FSortedOrder.clear();
  FPlaced.clear();
  FGroups.clear();
  FGroupSlots.clear();
  FKeyChars.clear();
  FAncestors.clear();
  FQualifiedTexts.clear();
  ClearTextMemos();
}

void TClassTreeBuilder::RebuildHierarchy() {
  ClearHierarchy();
  FCaseSensitive = FLanguage && FLanguage->CaseSensitive();

  // 1. Every class-kind type of the module (its entry at its place in module order), and the
  // order of the classes sorted by reference name: the stable sort of the list filled from the
  // last class to the first, which leaves classes of equal names in the order that insertion
  // gave them, the later one first. The module's type index is read in place, not copied.
  const int typeCount = FModule->TypeCount();
  FEntries.reserve(size_t(typeCount));
  FKeyChars.reserve(16 * size_t(typeCount));
  // The name keys' hashes, taken while the names are at hand.
  std::vector<size_t> nameHashes;
  nameHashes.reserve(size_t(typeCount));
  int classKindTypes = 0;
  for (int t = 0; t < typeCount; ++t) {
    TCodeItem* item = FModule->TypeItems(t);
    if (!ClassKinds.Contains(item->Kind())) continue;
    ++classKindTypes;
    if (auto* cls = dynamic_cast<TClassItem*>(item)) {
      // All the rebuild reads of the item, read here in module order rather than in the order
      // of the hierarchy: one pass over the items, near each other in memory. What is kept
      // of it refers to the item's own texts or to copies of their characters.
      TClassEntry entry;
      entry.Class = cls;
      {
        const QString refName = cls->RefTypeName();
        entry.NameLength = static_cast<int>(refName.size());
        entry.NameStart = AddKeyText(refName);
        nameHashes.push_back(NameHash(refName));
      }
      entry.Ancestor = AncestorOf(cls);
      ReadClassEntry(cls, entry);
      FEntries.push_back(entry);
    }
  }
  const int count = static_cast<int>(FEntries.size());
  FSortedOrder.resize(size_t(count));
  for (int i = 0; i < count; ++i) FSortedOrder[size_t(i)] = count - 1 - i;
  if (FCaseSensitive) {
    std::stable_sort(FSortedOrder.begin(), FSortedOrder.end(), [this](int A, int B) {
      return CompareStr(RefNameOf(FEntries[size_t(A)]), RefNameOf(FEntries[size_t(B)])) < 0;
    });
  } else {
    // CompareText's order through keys made once per name.
    std::vector<QStringView> views;
    views.reserve(size_t(count));
    for (const int entry : FSortedOrder) views.emplace_back(RefNameOf(FEntries[size_t(entry)]));
    std::vector<int> sorted;
    sorted.reserve(size_t(count));
    for (const int index : CompareTextOrder(views)) sorted.push_back(FSortedOrder[size_t(index)]);
    FSortedOrder.swap(sorted);
  }

  // 2. The groups: one per key of a class's name or of a reduced ancestor name (each of those
  // looked up once, not once per class), each holding the classes of that reduced ancestor
  // name in the sorted order. The names the groups point to are the copies in FKeyChars,
  // which stay as they are until the rebuild ends.
  size_t slots = 16;
  while (slots < 2 * (size_t(count) + FAncestors.size())) slots *= 2;
  FGroupSlots.assign(slots, {0, 0});
  FGroups.reserve(size_t(count) + FAncestors.size());
  FNext.assign(size_t(count), -1);
  FFirstBelow.resize(size_t(count));
  FAncestorGroup.resize(size_t(count));
  FHandled.assign(size_t(count), 0);
  for (int i = 0; i < count; ++i) {
    const int group = AddGroup(RefNameOf(FEntries[size_t(i)]), nameHashes[size_t(i)]);
    FGroups[size_t(group)].ModuleClass = true;
    FFirstBelow[size_t(i)] = group;  // the group for now, its first entry once it is filled
  }
  for (TAncestorText& ancestor : FAncestors) {
    const QStringView name = KeyText(ancestor.Start, ancestor.Length);
    ancestor.Group = AddGroup(name, NameHash(name));
  }
  for (int i = 0; i < count; ++i) FAncestorGroup[size_t(i)] = FAncestors[size_t(FEntries[size_t(i)].Ancestor)].Group;
  for (const int index : FSortedOrder) {
    TNameGroup& g = FGroups[size_t(FAncestorGroup[size_t(index)])];
    if (g.Last >= 0)
      FNext[size_t(g.Last)] = index;
    else
      g.First = index;
    g.Last = index;
  }
  for (int& below : FFirstBelow) below = FGroups[size_t(below)].First;
  // Whether an ancestor is a class of the module: equal keys are equal names for the sorted
  // list too; a name the key does not find is asked of the list when it holds other than ASCII
  // characters (the list folds those as well).
  const auto isModuleClass = [&](int Index) {
    if (FGroups[size_t(FAncestorGroup[size_t(Index)])].ModuleClass) return true;
    const QString& name = FAncestors[size_t(FEntries[size_t(Index)].Ancestor)].Reduced;
    if (FCaseSensitive || std::all_of(name.begin(), name.end(), [](QChar C) { return C.unicode() < 0x80; }))
      return false;
    int found;
    return Classes().Find(name, found);
  };

  // 3. The ancestor names no class of the module has, each once, sorted; with the class kind
  // of the first class that named it. Collected in class order, sorted stably and each run of
  // equal names cut to its first.
  struct TRecordedAncestor {
    QString Name;
    TClassKind ClassKind = clUndefined;
  };
  // An ancestor text comes in once, with its first class: the sort and the cut keep that one.
  std::vector<TRecordedAncestor> recorded;
  std::vector<char> ancestorSeen(FAncestors.size(), 0);
  for (const int index : FSortedOrder) {
    const TClassEntry& entry = FEntries[size_t(index)];
    if (ancestorSeen[size_t(entry.Ancestor)]) continue;
    ancestorSeen[size_t(entry.Ancestor)] = 1;
    if (!FGroups[size_t(FAncestorGroup[size_t(index)])].Name.isEmpty() && isModuleClass(index)) continue;
    recorded.push_back({FAncestors[size_t(entry.Ancestor)].Reduced, entry.ClassKind});
  }
  const bool caseSensitive = FCaseSensitive;
  const auto compare = [caseSensitive](const QString& A, const QString& B) {
    return caseSensitive ? CompareStr(A, B) : CompareText(A, B);
  };
  std::stable_sort(recorded.begin(), recorded.end(), [&compare](const TRecordedAncestor& A, const TRecordedAncestor& B) {
    return compare(A.Name, B.Name) < 0;
  });
  recorded.erase(std::unique(recorded.begin(), recorded.end(),
                             [&compare](const TRecordedAncestor& A, const TRecordedAncestor& B) {
                               return compare(A.Name, B.Name) == 0;
                             }),
                 recorded.end());

  // 4. The classes below their outside ancestors, or at the top level.
  for (const TRecordedAncestor& ancestor : recorded) {
    TNode parent = nullptr;
    if (FShowAncestors && !ancestor.Name.isEmpty()) parent = AddAncestorRefNode(ancestor.Name, ancestor.ClassKind);
    HandleAncestor(ancestor.Name, parent);
  }

  // 5. Classes never reached lie on inheritance cycles.
  std::vector<int> remaining;
  for (int i = 0; i < count; ++i)
    if (!FHandled[size_t(i)]) remaining.push_back(i);
  FHierarchyErrors = !remaining.empty() && classKindTypes > 1;
  for (const int index : remaining) {
    TNode parent = nullptr;
    const TClassEntry& entry = FEntries[size_t(index)];
    const QString& ancestor = FAncestors[size_t(entry.Ancestor)].Reduced;
    if (FShowAncestors && !ancestor.isEmpty()) parent = AddAncestorRefNode(ancestor, entry.ClassKind);
    CreateClassNode(parent, index);
  }

  // 6. The module node with the namespaces.
  InsertContainment(FModule, FContainerTypes - ClassKinds, nullptr);
  ClearHierarchy();
}

void TClassTreeBuilder::HandleAncestor(const QString& Name, TNode Parent) {
  if (const int group = FindGroup(Name); group >= 0) PlaceGroup(group, Parent);
}

void TClassTreeBuilder::PlaceGroup(int Group, TNode Parent) {
  // First the order of the nodes: depth first without recursion, per level the next entry of
  // the group to look at and the place (in that order) of the node its classes go below. An
  // entry is looked at when its turn comes, so a class placed meanwhile (below a class of its
  // own name) is not placed again. Then the nodes in that order: it is known ahead, so the
  // entries and the texts of the nodes to come are asked of memory while one is made, each a
  // few nodes before its turn (they lie anywhere in a large model).
  struct TLevel {
    int Next;
    int Placed;  // -1: Parent
  };
  std::vector<TLevel> levels{{FGroups[size_t(Group)].First, -1}};
  std::vector<std::pair<int, int>>& placed = FPlaced;  // entry, place of its parent node
  placed.clear();
  while (!levels.empty()) {
    int index = levels.back().Next;
    while (index >= 0 && FHandled[size_t(index)]) index = FNext[size_t(index)];
    if (index < 0) {
      levels.pop_back();
      continue;
    }
    levels.back().Next = FNext[size_t(index)];
    FHandled[size_t(index)] = 1;
    const int place = static_cast<int>(placed.size());
    placed.emplace_back(index, levels.back().Placed);
    if (const int below = FFirstBelow[size_t(index)]; below >= 0) levels.push_back({below, place});
  }
  const size_t count = placed.size();
  std::vector<TNode> nodes(count);
  for (size_t i = 0; i < count; ++i) {
    const auto [entry, parent] = placed[i];
    nodes[i] = CreateClassNode(parent < 0 ? Parent : nodes[size_t(parent)], entry);
  }
}

void TClassTreeBuilder::InsertModuleSections() {
  InsertModuleSections(JarnexOptions()->ModuleSubItems());
}

void TClassTreeBuilder::InsertModuleSections(TCodeItems ModuleSubItems) {
  if (ModuleSubItems.IsEmpty() || !FModule || !FModuleNode) return;
  const int count = FModule->ChildCount();
  for (int i = 0; i < count; ++i) {
    TCodeItem* child = FModule->Children(i);
    if (!ModuleSubItems.Contains(child->Kind())) continue;
    FTreeView.AddNode(FModuleNode, child->ListDescription(),
                      child->IsPublic() ? KYXIMG_VISIBILITY_PUBLIC : KYXIMG_VISIBILITY_PRIVATE, child, false);
  }
}

void TClassTreeBuilder::ShowInternalErrors(TMessagesItem* ErrorItem) {
  if (!FHierarchyErrors || !ErrorItem) return;
  ErrorItem->AddMessage(QStringLiteral("Unable to display recursive inheritance relations"), 0, 0, smtWarning);
  ErrorItem->SetCategory(QStringLiteral("Display Errors"));
  AddMessagesItem(ErrorItem, nullptr);
}

TExplorerNodeSink::TNode TClassTreeBuilder::InsertModuleErrors(TMessagesItem* Errors) {
  if (!Errors || !HoldsMessages(Errors)) return nullptr;
  switch (MostSevereMessageType(Errors)) {
    case smtError:
      Errors->SetCategory(ParsingErrorsCaption());
      break;
    case smtWarning:
      Errors->SetCategory(ParsingWarningsCaption());
      break;
    default:
      Errors->SetCategory(ParsingHintsCaption());
      break;
  }
  return AddMessagesItem(Errors, nullptr);
}

TExplorerNodeSink::TNode TClassTreeBuilder::AddMessagesItem(TMessagesItem* Messages, TNode Root) {
  if (!Messages || (Messages->MsgCount() == 0 && Messages->ChildCount() == 0)) return nullptr;
  bool hasCategories = false;
  for (int i = 0; i < Messages->ChildCount() && !hasCategories; ++i)
    hasCategories = Messages->Children(i)->Kind() == ckError;
  const QString text = hasCategories ? Messages->Category()
                                     : QStringLiteral("%1 (%2)").arg(Messages->Category()).arg(Messages->MsgCount());
  TNode node = FTreeView.AddNode(Root, text, MessageTypeImage(MostSevereMessageType(Messages)), Messages, false);
  for (int i = 0; i < Messages->ChildCount(); ++i)
    if (auto* child = dynamic_cast<TMessagesItem*>(Messages->Children(i)); child && child->Kind() == ckError)
      AddMessagesItem(child, node);
  return node;
}

TExplorerNodeSink::TNode TClassTreeBuilder::AddSearchResults() {
  if (!FOnCreateReference) return nullptr;
  TCodeItem* ref = FOnCreateReference(xckSearchResults, clUndefined);
  if (!ref) return nullptr;
  ref->SetName(QStringLiteral("Module Search"));
  return FTreeView.AddNode(nullptr, ref->Name(), KYXIMG_SEARCH_RESULTS, ref, false);
}

}  // namespace kyx
