/*
 * Keeps named text templates, each with a prefix and a postfix, in trees of folder and snippet
 * nodes, one tree per store, and reads and writes each tree as an XML file. A store fills its tree
 * while it is being constructed: if the file is missing it first copies a built-in one from the
 * resources, then parses the file and builds the nodes recursively. Saving walks the same tree and
 * writes the same elements and attributes back. A parent owns its children through raw pointers,
 * so nodes enter, leave and move only through operations that keep the parent pointer and the
 * child list in step.
 */
#include "Engine/Surrounds.h"

#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"
#include "World/Dictionaries.h"
#include "World/FileUtil.h"
#include "World/KvPaths.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.Exceptions.h"
#include "XML/KvXMLDOM.h"
#include "XML/XMLFilers.h"

#include <QDir>

#include <algorithm>
#include <mutex>

// The built-in collections live in this static library, so they are registered explicitly;
// the registration must be made outside any namespace.
static void InitSurroundsResources() { Q_INIT_RESOURCE(Surrounds); }

namespace kyx {

namespace {

const QString SNewNode = QStringLiteral("New node");
const QString SNewTemplate = QStringLiteral("New template");
const QString SSnippetsRoot = QStringLiteral("snippets root");
const QString SInvalidSnippetsFile = QStringLiteral("\"%s\" is not a valid Surround Templates file");

const QString SDocType = QStringLiteral("embrace_snippets");
const QString SRootElement = QStringLiteral("snippets");
const QString SNodeElement = QStringLiteral("node");
const QString SSnippetElement = QStringLiteral("snippet");

// LoadSnippet and SaveNode share these names; after renaming one, the values in existing files are
// no longer found and the defaults apply.
const QString SAttrName = QStringLiteral("name");
const QString SAttrLanguage = QStringLiteral("language");
const QString SAttrIndent = QStringLiteral("indent");
const QString SAttrPrefix = QStringLiteral("prefix");
const QString SAttrPostfix = QStringLiteral("postfix");
const QString SAttrStyle = QStringLiteral("style");
const QString SAttrSingleLine = QStringLiteral("singleline");
const QString SAttrWordSelect = QStringLiteral("wordselect");
const QString SAttrSelectEntity = QStringLiteral("selectentity");
const QString SAttrCorrectQuotes = QStringLiteral("correctquotes");

// The language names: none for a template of every language.
constexpr QStringView SnippetLanguageNames[] = {u"", u"pascal"};
// Indexed by TSurroundTemplateStyle in both directions, so the order must match the enum:
// StrToStyle casts the position to a style and SaveNode looks the name up by style.
constexpr QStringView StyleNames[] = {u"stsDefault", u"stsSingleLine", u"stsMultiLine"};

constexpr QStringView PredefinedMacroNames[] = {u"token", u"clipboard", u"classname", u"membername",
                                                u"compilerversion"};
// Added after the predefined names, for the sskDocTools store only.
constexpr QStringView DocToolsMacroNames[] = {u"modulename", u"location",         u"visibility",
                                              u"parameters", u"typename",         u"date",
                                              u"time",       u"_select_entity_", u"_parameter_list_"};

// A style name of the file; a name that is no style reads as stsDefault.
TSurroundTemplateStyle StrToStyle(const QString& S) {
  for (int i = 0; i < static_cast<int>(std::size(StyleNames)); ++i)
    if (SameText(S, StyleNames[i])) return static_cast<TSurroundTemplateStyle>(i);
  return stsDefault;
}

// Known is kept apart from Path so that an empty path also counts as an answer already found.
struct TSnippetsFolder {
  bool Known = false;
  QString Path;
};

TSnippetsFolder& SnippetsFolder() {
  static TSnippetsFolder folder;
  return folder;
}

}  // namespace

void InitSurroundTemplateData(TSurroundTemplateData& Data) { Data = TSurroundTemplateData{}; }

// === TSurroundTemplateContext =================================================================

TSurroundTemplateContext::TSurroundTemplateContext(TSurroundStoreKind AStoreKind, TSourceLanguageKind ALanguage)
    : FLanguage(ALanguage), FMacros(std::make_unique<TStringList>()), FStoreKind(AStoreKind) {}

TSurroundTemplateContext::~TSurroundTemplateContext() = default;

void TSurroundTemplateContext::SetMacros(const TStrings* Value) {
  if (Value)
    FMacros->Assign(Value);
  else
    FMacros->Clear();
}

// === TEmbraceSnippetNode ======================================================================

TEmbraceSnippetNode::TEmbraceSnippetNode(TEmbraceSnippetNode* AParent) : FName(SNewNode) {
  // The parent becomes the owner and will delete this node, so a node given a parent must come
  // from new. Without a parent the creator owns it, as with the tree root or the local root in
  // LoadSnippets.
  if (AParent) AParent->AppendChild(this);
}

// Deleting a node directly is allowed at any level: its subtree goes first, then it leaves its
// parent's list, so the parent is not left with a dangling pointer.
TEmbraceSnippetNode::~TEmbraceSnippetNode() {
  Clear();
  DetachFromParent();
}

void TEmbraceSnippetNode::Clear() {
  // Each child takes itself out of the list as it goes.
  while (!FChildren.empty()) delete FChildren.back();
}

// Does not look at an earlier parent. Callers must pass a node that is in no list, otherwise two
// parents would own it and both would delete it.
void TEmbraceSnippetNode::AppendChild(TEmbraceSnippetNode* Child) {
  FChildren.push_back(Child);
  Child->FParent = this;
}

void TEmbraceSnippetNode::DetachFromParent() {
  if (!FParent) return;
  std::vector<TEmbraceSnippetNode*>& siblings = FParent->FChildren;
  // Searches from the back because Clear deletes the last child first, which is then found at once
  // and erased without shifting the others.
  const auto it = std::find(siblings.rbegin(), siblings.rend(), this);
  // Turns the reverse iterator into a forward one for the same element. With siblings a, b, c and
  // this being c, it.base() is the end, while std::next(it).base() points at c.
  if (it != siblings.rend()) siblings.erase(std::next(it).base());
  FParent = nullptr;
}

// Child keeps its ownership until release(), which comes after the checks. The new node goes last.
TEmbraceSnippetNode* TEmbraceSnippetNode::InsertChild(std::unique_ptr<TEmbraceSnippetNode>&& Child) {
  KYX_ASSERT(Child != nullptr, "InsertChild needs a node");
  KYX_ASSERT(Child->FParent == nullptr, "The node is already in a list");
  // A cycle would make the upward walks in IsChild and NamePath endless.
  KYX_ASSERT(Child.get() != this && !Child->IsChild(this), "A node cannot be inserted below itself");
  TEmbraceSnippetNode* child = Child.release();
  AppendChild(child);
  return child;
}

// Hands ownership back to the caller; the nodes below Child stay attached to it and go along.
std::unique_ptr<TEmbraceSnippetNode> TEmbraceSnippetNode::RemoveChild(TEmbraceSnippetNode* Child) {
  KYX_ASSERT(Child != nullptr && Child->FParent == this, "The node is no child of this node");
  Child->DetachFromParent();
  return std::unique_ptr<TEmbraceSnippetNode>(Child);
}

// True at any depth, not just for direct children. A node is not its own child, and null gives
// false.
bool TEmbraceSnippetNode::IsChild(const TEmbraceSnippetNode* Node) const {
  for (const TEmbraceSnippetNode* p = Node ? Node->FParent : nullptr; p; p = p->FParent)
    if (p == this) return true;
  return false;
}

TEmbraceSnippetNode* TEmbraceSnippetNode::Last() const { return FChildren.empty() ? nullptr : FChildren.back(); }

bool TEmbraceSnippetNode::IsLast() const { return FParent && FParent->Last() == this; }

// Joins the names from the top down with dots, leaving out the root, which has no parent. For a
// snippet B in folder A the walk yields "B", then "A.B". FindSnippet matches against this form.
QString TEmbraceSnippetNode::NamePath() const {
  QString path;
  for (const TEmbraceSnippetNode* node = this; node->FParent; node = node->FParent)
    path = path.isEmpty() ? node->FName : node->FName + u'.' + path;
  return path;
}

// Children are marked first, since a folder is empty exactly when all its children are. A folder
// without children therefore counts as empty, and one usable snippet deep down keeps every folder
// above it non-empty.
void TEmbraceSnippetNode::MarkEmpty(TSourceLanguageKind ALanguage) {
  bool empty = true;
  for (TEmbraceSnippetNode* child : FChildren) {
    child->MarkEmpty(ALanguage);
    if (!child->Empty()) empty = false;
  }
  FEmpty = empty;
}

TEmbraceSnippetNode* TEmbraceSnippetNode::Children(int Index) const {
  if (Index < 0 || Index >= Count()) TList::IndexError(Index);
  return FChildren[static_cast<size_t>(Index)];
}

// A linear search among the siblings; -1 for a root.
int TEmbraceSnippetNode::Index() const {
  if (!FParent) return -1;
  const std::vector<TEmbraceSnippetNode*>& siblings = FParent->FChildren;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void TEmbraceSnippetNode::SetIndex(int Value) {
  KYX_ASSERT(FParent != nullptr, "A root has no index");
  KYX_ASSERT(Value >= 0 && Value < FParent->Count(), "Node index out of range");
  std::vector<TEmbraceSnippetNode*>& siblings = FParent->FChildren;
  const auto from = siblings.begin() + Index();
  const auto to = siblings.begin() + Value;
  // Rotating shifts only the nodes between the two places. In a, b, c, d, moving index 0 to 2
  // gives b, c, a, d, and moving index 3 to 1 gives a, d, b, c. Equal positions change nothing.
  if (from < to)
    std::rotate(from, from + 1, to + 1);
  else if (to < from)
    std::rotate(to, from, from + 1);
}

void TEmbraceSnippetNode::SetParent(TEmbraceSnippetNode* Value) {
  KYX_ASSERT(FParent != nullptr, "Only a node in a tree can move; InsertChild takes a node of its own");
  KYX_ASSERT(Value != nullptr, "A node leaves its tree through RemoveChild");
  // Setting the present parent again keeps the node's position; a real move puts it last under the
  // new parent.
  if (Value == FParent) return;
  KYX_ASSERT(Value != this && !IsChild(Value), "A node cannot be moved below itself");
  // Must come before AppendChild, which overwrites FParent; the old parent would otherwise keep a
  // pointer to this node.
  DetachFromParent();
  Value->AppendChild(this);
}

// === TEmbraceSnippet ==========================================================================

TEmbraceSnippet::TEmbraceSnippet(TEmbraceSnippetNode* AParent) : TEmbraceSnippetNode(AParent) {
  // Replaces the folder name that the base constructor has already set.
  SetName(SNewTemplate);
}

void TEmbraceSnippet::MarkEmpty(TSourceLanguageKind ALanguage) {
  TEmbraceSnippetNode::MarkEmpty(ALanguage);
  // Overrides the result of the base call, which is still needed to mark any nodes below. A
  // snippet without a language is never empty; a Pascal one is empty for every other language.
  FEmpty = !(FLanguage == lanUndefined || FLanguage == ALanguage);
}

// === TEmbraceSnippetsStore ====================================================================

TEmbraceSnippetsStore::TEmbraceSnippetsStore(TSurroundStoreKind AKind)
    : FKind(AKind), FPredefinedMacros(std::make_unique<TStringList>()),
      FRoot(std::make_unique<TEmbraceSnippetNode>(nullptr)) {
  // The kind indexes the tables of file names, resource names, descriptions and history names.
  KYX_ASSERT(AKind < SurroundStoreKindCount, "Unknown template store kind");
  FRoot->SetName(SSnippetsRoot);
  // Needs FRoot to exist already. An exception about an invalid file leaves the constructor, so no
  // store is made.
  LoadSnippets();
  InsertPredefinedMacros();
}

TEmbraceSnippetsStore::~TEmbraceSnippetsStore() = default;

QString TEmbraceSnippetsStore::SnippetsFileName() const {
  // Nothing is put between the two parts, so the folder must already end with its delimiter.
  return EmbraceSnippetsFolder() + SurroundStoreFileNames[FKind].toString();
}

QString TEmbraceSnippetsStore::DefaultSnippetsResourceName() const {
  return SurroundStoreResourceNames[FKind].toString();
}

QString TEmbraceSnippetsStore::Description() const { return SurroundStoreDescriptions[FKind].toString(); }

QString TEmbraceSnippetsStore::HistoryName() const { return SurroundStoreHistoryNames[FKind].toString(); }

// Any text other than the Pascal name, including none, makes the template apply to every language.
TSourceLanguageKind TEmbraceSnippetsStore::StrToSnippetLanguage(const QString& S) {
  return SameText(S, SnippetLanguageNames[lanPascal]) ? lanPascal : lanUndefined;
}

void TEmbraceSnippetsStore::InsertPredefinedMacros() {
  // Clearing first keeps a repeated call from doubling the names.
  FPredefinedMacros->Clear();
  for (QStringView name : PredefinedMacroNames) FPredefinedMacros->Add(name.toString());
  if (FKind == sskDocTools)
    for (QStringView name : DocToolsMacroNames) FPredefinedMacros->Add(name.toString());
}

// A failure goes to HandleCurrentException rather than straight to the caller; LoadSnippets tries
// to read the file next in any case.
void TEmbraceSnippetsStore::CreateDefaultSnippets() const {
  static std::once_flag resources;
  std::call_once(resources, InitSurroundsResources);
  try {
    const QString fileName = SnippetsFileName();
    const QString folder = ExtractFilePath(fileName);
    // The copy needs an existing target folder.
    if (!folder.isEmpty()) QDir().mkpath(folder);
    CopyFile(QStringLiteral(":/templates/") + DefaultSnippetsResourceName() + QStringLiteral(".xml"), fileName);
  } catch (...) {
    HandleCurrentException();
  }
}

void TEmbraceSnippetsStore::LoadDOMFromFile(TXMLDocument& Doc) const {
  const QString fileName = SnippetsFileName();
  TXMLFiler::LoadFromFile(fileName, Doc);
  const TXMLElement* root = Doc.GetRootElement();
  // Both the document name and the root element must match what SaveSnippets writes. The null test
  // comes before root is used.
  if (!SameText(Doc.Name(), SDocType) || !root || !root->IsNamedElement(SRootElement))
    throw EKvToolsException(Format(SInvalidSnippetsFile, {fileName}));
}

void TEmbraceSnippetsStore::LoadSnippets() {
  // Only a missing file is replaced by the defaults; an existing one is left alone even if it
  // turns out to be invalid.
  if (!FileExists(SnippetsFileName())) CreateDefaultSnippets();
  // The file is read into a tree of its own first, so a file that fails to load leaves the
  // templates in memory as they were.
  TXMLDocument doc;
  LoadDOMFromFile(doc);
  TEmbraceSnippetNode loaded(nullptr);
  LoadElement(*doc.GetRootElement(), &loaded);
  // Deletes the old nodes, so pointers to them held elsewhere become invalid, while FRoot itself
  // stays. The loop then moves the first loaded child over until none is left, which preserves the
  // order of the file.
  FRoot->Clear();
  while (loaded.Count() > 0) FRoot->InsertChild(loaded.RemoveChild(loaded.Children(0)));
}

// Adds the nodes for Element below Current, recursively. The root element makes no node of its
// own, so its children land directly in Current; elements with other names are ignored.
void TEmbraceSnippetsStore::LoadElement(const TXMLElement& Element, TEmbraceSnippetNode* Current) const {
  if (Element.ElementType() != xtElement) return;
  const bool isFolder = Element.IsNamedElement(SNodeElement);
  if (isFolder || Element.IsNamedElement(SRootElement)) {
    if (isFolder) {
      const QString name = Element.Attributes().Values(SAttrName);
      // A folder without a name is dropped together with everything in it.
      if (name.isEmpty()) return;
      // Redirecting Current makes the loop below put the children into the new folder.
      Current = new TEmbraceSnippetNode(Current);  // owned by Current
      Current->SetName(name);
    }
    for (int i = 0; i < Element.ChildCount(); ++i) LoadElement(*Element.Children(i), Current);
  } else if (Element.IsNamedElement(SSnippetElement)) {
    LoadSnippet(Element, Current);
  }
}

void TEmbraceSnippetsStore::LoadSnippet(const TXMLElement& Element, TEmbraceSnippetNode* Current) const {
  const TDictionary& attrs = Element.Attributes();
  const QString name = attrs.Values(SAttrName);
  if (name.isEmpty()) return;
  // Attached before its values are read, so the tree already owns it if one of the following steps
  // throws.
  auto* snippet = new TEmbraceSnippet(Current);  // owned by Current
  snippet->SetName(name);
  snippet->SetLanguage(StrToSnippetLanguage(attrs.Values(SAttrLanguage)));
  snippet->SetIndent(attrs.AsIntegerDef(SAttrIndent, 1));
  snippet->SetPrefix(RestoreLineBreaks(attrs.Values(SAttrPrefix)));
  snippet->SetPostfix(RestoreLineBreaks(attrs.Values(SAttrPostfix)));
  // The style attribute wins when present; singleline is consulted only without it, and can then
  // give just stsSingleLine or stsDefault.
  if (attrs.ContainsName(SAttrStyle))
    snippet->SetStyle(StrToStyle(attrs.Values(SAttrStyle)));
  else
    snippet->SetStyle(attrs.AsBooleanDef(SAttrSingleLine, false) ? stsSingleLine : stsDefault);
  snippet->SetWordSelect(attrs.AsBooleanDef(SAttrWordSelect, true));
  snippet->SetSelectEntity(attrs.AsBooleanDef(SAttrSelectEntity, false));
  snippet->SetCorrectQuotes(attrs.AsBooleanDef(SAttrCorrectQuotes, false));
}

void TEmbraceSnippetsStore::SaveNode(const TEmbraceSnippetNode& Node, TXMLElement* Parent) const {
  const auto* snippet = dynamic_cast<const TEmbraceSnippet*>(&Node);
  auto* element = new TXMLElement(Parent, snippet ? SSnippetElement : SNodeElement);  // owned by Parent
  TDictionary& attrs = element->Attributes();
  attrs.AddNameValue(SAttrName, Node.Name());
  // A folder carries only its name and its children; the remaining attributes belong to snippets.
  if (!snippet) {
    for (int i = 0; i < Node.Count(); ++i) SaveNode(*Node.Children(i), element);
    return;
  }
  // Written for Pascal only; a missing language reads back as lanUndefined.
  if (snippet->Language() == lanPascal)
    attrs.AddNameValue(SAttrLanguage, SnippetLanguageNames[lanPascal].toString());
  attrs.AddInteger(SAttrIndent, snippet->Indent());
  if (!snippet->Prefix().isEmpty()) attrs.AddNameValue(SAttrPrefix, FormatLineBreaks(snippet->Prefix()));
  if (!snippet->Postfix().isEmpty()) attrs.AddNameValue(SAttrPostfix, FormatLineBreaks(snippet->Postfix()));
  attrs.AddNameValue(SAttrStyle, StyleNames[snippet->Style()].toString());
  // Repeats part of the style for readers that know only this attribute; LoadSnippet ignores it
  // because the style is written as well.
  attrs.AddBoolean(SAttrSingleLine, snippet->Style() == stsSingleLine);
  attrs.AddBoolean(SAttrWordSelect, snippet->WordSelect());
  // Left out when false, which is the default LoadSnippet assumes.
  if (snippet->SelectEntity()) attrs.AddBoolean(SAttrSelectEntity, true);
  attrs.AddBoolean(SAttrCorrectQuotes, snippet->CorrectQuotes());
}

void TEmbraceSnippetsStore::SaveSnippets() const {
  TXMLDocument doc;
  doc.SetName(SDocType);
  auto* root = new TXMLElement(&doc, SRootElement);  // owned by doc
  // Starts with the children of FRoot, as the root element stands for FRoot itself; its name is
  // not saved.
  for (int i = 0; i < FRoot->Count(); ++i) SaveNode(*FRoot->Children(i), root);
  TXMLFiler::SaveToFile(SnippetsFileName(), doc);
}

// AName is the full dotted path, not the bare name. Among equal paths the first in tree order
// wins, and with lanUndefined only snippets without a language can match.
TEmbraceSnippet* TEmbraceSnippetsStore::FindSnippet(const QString& AName, TSourceLanguageKind ALanguage) const {
  // Depth first, a node before its children.
  std::vector<TEmbraceSnippetNode*> pending{FRoot.get()};
  while (!pending.empty()) {
    TEmbraceSnippetNode* node = pending.back();
    pending.pop_back();
    if (auto* snippet = dynamic_cast<TEmbraceSnippet*>(node))
      if ((snippet->Language() == lanUndefined || snippet->Language() == ALanguage) &&
          SameText(snippet->NamePath(), AName))
        return snippet;
    // Pushed in reverse so that the first child is popped next: for children a, b the stack
    // receives b, then a, and all of a's subtree is visited before b.
    for (int i = node->Count() - 1; i >= 0; --i) pending.push_back(node->Children(i));
  }
  return nullptr;
}

// === the data folder ==========================================================================

QString EmbraceSnippetsFolder() {
  TSnippetsFolder& folder = SnippetsFolder();
  if (!folder.Known) {
    // Worked out once and then reused until ResetEmbraceSnippetsFolder is called.
    folder.Path = CompletePath(GetCorvaneSharedDir(15));
    folder.Known = true;
  }
  return folder.Path;
}

// Stores ask for the folder each time they build their file name, so existing stores use the new
// folder from their next load or save; templates already in memory stay as they are.
void ResetEmbraceSnippetsFolder() { SnippetsFolder() = TSnippetsFolder{}; }

}  // namespace kyx
