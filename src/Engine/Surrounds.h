// The template stores and the records that surround templates, surround wizards and
// documentation templates hand to the module editor.
//
// Three user-editable collections share one XML format (document type "embrace_snippets"):
// the surround templates, the documentation templates and the attribute presets. Each is a
// tree of named folders (TEmbraceSnippetNode) and templates (TEmbraceSnippet); a template
// holds a prefix and a postfix with macro references and the caret mark ">|<", and layout
// flags. TEmbraceSnippetsStore reads one collection from its file in the per-user data folder
// (writing the built-in collection first when the file is missing), finds templates by dotted
// path and language, and writes the tree back:
//
//   <snippets>                          the root; a nested "snippets" is transparent
//     <node name="try">                 a folder; one without a name is skipped whole
//       <snippet name="try finally" language="pascal" indent="1" prefix="try"
//                postfix="finally\N\Nend;" style="stsDefault" singleline="False"
//                wordselect="False" correctquotes="False"/>
//     </node>
//   </snippets>
//
// Prefix and postfix keep their line breaks as "\N" and backslashes doubled.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Types.h"
#include "World/DataTyp.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kyx {

// How a template wraps the selection: whole lines, a part of one line, or each selected line.
enum TSurroundTemplateStyle : uint8_t { stsDefault, stsSingleLine, stsMultiLine };
// The template stores: surround templates, documentation templates, attribute presets.
enum TSurroundStoreKind : uint8_t { sskDefault, sskDocTools, sskAttributes };
inline constexpr int SurroundStoreKindCount = sskAttributes + 1;

// What depends on the store kind, indexed by the kind: the file in the per-user data folder,
// the built-in collection (the Qt resource ":/templates/<name>.xml"), the caption and the name
// of the history of recently used templates.
inline constexpr QStringView SurroundStoreFileNames[SurroundStoreKindCount] = {
    u"SurroundTemplates.xml", u"DocToolsTemplates.xml", u"AttributePresets.xml"};
inline constexpr QStringView SurroundStoreResourceNames[SurroundStoreKindCount] = {
    u"DEFAULT_SURROUNDS", u"DEFAULT_DOCTOOLS", u"DEFAULT_ATTRIBUTES"};
inline constexpr QStringView SurroundStoreDescriptions[SurroundStoreKindCount] = {
    u"Surround templates", u"Documentation templates", u"Attribute presets"};
inline constexpr QStringView SurroundStoreHistoryNames[SurroundStoreKindCount] = {u"Surrounds", u"DocTools",
                                                                                  u"Attributes"};

// One chosen template, its prefix and postfix expanded (possibly several lines each).
struct TSurroundTemplateData {
  QString Prefix;
  QString Postfix;
  int IndentLevel = 0;
  TSurroundTemplateStyle Style = stsDefault;
  bool WordSelect = false;
  bool SelectEntity = false;
  bool CursorInSelection = false;
  bool CorrectQuotes = false;
};

// Empties both texts; every other field 0, stsDefault or False.
void InitSurroundTemplateData(TSurroundTemplateData& Data);

// Supplies the value of a macro; True when it did.
using TResolveMacroEvent = std::function<bool(const QString& MacroName, QString& Value)>;

// What the caller of a template choice knows.
class TSurroundTemplateContext : public TObject {
public:
  // An empty macro list.
  TSurroundTemplateContext(TSurroundStoreKind AStoreKind, TSourceLanguageKind ALanguage);
  ~TSurroundTemplateContext() override;

  TSourceLanguageKind Language() const { return FLanguage; }
  // The caller's name=value entries of predefined macros ("classname", "membername", ...).
  TStrings* Macros() const { return FMacros.get(); }
  // Copies the entries of Value.
  void SetMacros(const TStrings* Value);
  TPoint PopupPosition() const { return FPopupPosition; }
  void SetPopupPosition(TPoint Value) { FPopupPosition = Value; }
  TSurroundStoreKind StoreKind() const { return FStoreKind; }

  // Assigned only by the documentation tools.
  TResolveMacroEvent OnResolveMacro;

private:
  TSourceLanguageKind FLanguage;
  std::unique_ptr<TStringList> FMacros;
  TPoint FPopupPosition;
  TSurroundStoreKind FStoreKind;
};

// --- the template tree -----------------------------------------------------------------------

// A folder of the template tree. A node owns its children: freeing a node frees its subtree
// and takes it out of its parent's children. A node that has a parent belongs to it; a node
// without one (a root, or a node taken out with RemoveChild) belongs to the caller.
class TEmbraceSnippetNode : public TObject {
public:
  // Named "New node"; becomes the last child of AParent when given (AParent then owns it).
  explicit TEmbraceSnippetNode(TEmbraceSnippetNode* AParent);
  // Clear, then takes the node out of its parent's children.
  ~TEmbraceSnippetNode() override;
  TEmbraceSnippetNode(const TEmbraceSnippetNode&) = delete;
  TEmbraceSnippetNode& operator=(const TEmbraceSnippetNode&) = delete;

  // Frees the children, the last first.
  void Clear();
  // Appends a node that has no parent and makes this node its owner; returns it. Raises an
  // assertion, leaving both trees and Child as they were, when Child is empty, already has a
  // parent, or is this node or one of its ancestors.
  TEmbraceSnippetNode* InsertChild(std::unique_ptr<TEmbraceSnippetNode>&& Child);
  // Takes Child (a child of this node) out of the children, searching from the end, and hands
  // it to the caller; its parent becomes nullptr. Raises an assertion for a node that is not a
  // child of this one.
  std::unique_ptr<TEmbraceSnippetNode> RemoveChild(TEmbraceSnippetNode* Child);

  // Whether this node is an ancestor of Node (its parent, its parent's parent, ...).
  bool IsChild(const TEmbraceSnippetNode* Node) const;
  // The last child, nullptr when there is none.
  TEmbraceSnippetNode* Last() const;
  // Whether this node is its parent's last child (False for a root).
  bool IsLast() const;
  // The names from the first level below the root down to this node, joined with "." (the
  // root's name is never part of it): "try.try finally". Empty for the root.
  QString NamePath() const;
  // Marks the node and its subtree: a folder is empty unless one of its children is non-empty
  // after marking; a template is non-empty when it is for every language or for ALanguage.
  virtual void MarkEmpty(TSourceLanguageKind ALanguage);

  TEmbraceSnippetNode* Children(int Index) const;
  int Count() const { return static_cast<int>(FChildren.size()); }
  bool Empty() const { return FEmpty; }
  // Position within the parent's children, -1 for a root.
  int Index() const;
  // Moves the node within its parent's children to Value (0 to Count - 1 of the parent).
  // Raises an assertion, leaving the order as it was, for a root or an index out of range.
  void SetIndex(int Value);
  const QString& Name() const { return FName; }
  void SetName(const QString& Value) { FName = Value; }
  TEmbraceSnippetNode* Parent() const { return FParent; }
  // Moves a node that has a parent to the end of Value's children (nothing when Value is its
  // parent already). Raises an assertion, leaving the tree as it was, when the node has no
  // parent (a node of the caller's goes in with InsertChild), when Value is nullptr (take a
  // node out with RemoveChild), or when Value is the node itself or lies below it.
  void SetParent(TEmbraceSnippetNode* Value);

protected:
  bool FEmpty = false;

private:
  void AppendChild(TEmbraceSnippetNode* Child);
  void DetachFromParent();

  std::vector<TEmbraceSnippetNode*> FChildren;  // owned
  QString FName;
  TEmbraceSnippetNode* FParent = nullptr;
};

// One template.
class TEmbraceSnippet : public TEmbraceSnippetNode {
public:
  // Named "New template", indent 1, every flag False, stsDefault, lanUndefined.
  explicit TEmbraceSnippet(TEmbraceSnippetNode* AParent);

  // Non-empty when the template is for every language or for ALanguage.
  void MarkEmpty(TSourceLanguageKind ALanguage) override;

  // The wrapped text becomes a string literal (quotes doubled) before it is wrapped.
  bool CorrectQuotes() const { return FCorrectQuotes; }
  void SetCorrectQuotes(bool Value) { FCorrectQuotes = Value; }
  // For the default style: block indentation steps of the wrapped lines (0 to 5); -1 puts
  // prefix and postfix one step left of the code, -2 at the start of the line.
  int Indent() const { return FIndent; }
  void SetIndent(int Value) { FIndent = Value; }
  // lanUndefined: a template for every language.
  TSourceLanguageKind Language() const { return FLanguage; }
  void SetLanguage(TSourceLanguageKind Value) { FLanguage = Value; }
  const QString& Postfix() const { return FPostfix; }
  void SetPostfix(const QString& Value) { FPostfix = Value; }
  const QString& Prefix() const { return FPrefix; }
  void SetPrefix(const QString& Value) { FPrefix = Value; }
  // Without a selection the body of the method at the cursor is selected first.
  bool SelectEntity() const { return FSelectEntity; }
  void SetSelectEntity(bool Value) { FSelectEntity = Value; }
  TSurroundTemplateStyle Style() const { return FStyle; }
  void SetStyle(TSurroundTemplateStyle Value) { FStyle = Value; }
  // Without a selection the word at the cursor is selected first (single-line style).
  bool WordSelect() const { return FWordSelect; }
  void SetWordSelect(bool Value) { FWordSelect = Value; }

private:
  bool FCorrectQuotes = false;
  int FIndent = 1;
  TSourceLanguageKind FLanguage = lanUndefined;
  QString FPostfix;
  QString FPrefix;
  bool FSelectEntity = false;
  TSurroundTemplateStyle FStyle = stsDefault;
  bool FWordSelect = false;
};

// --- the store --------------------------------------------------------------------------------

class TXMLDocument;
class TXMLElement;

// One template collection, read from its file when the store is created.
class TEmbraceSnippetsStore : public TObject {
public:
  // Creates the root ("snippets root"), loads the file (LoadSnippets) and fills the
  // predefined macros. A file that cannot be read or is no template file raises (see
  // LoadDOMFromFile).
  explicit TEmbraceSnippetsStore(TSurroundStoreKind AKind);
  ~TEmbraceSnippetsStore() override;

  // Writes the built-in collection to the file when it is missing, then reads the file and
  // puts its templates in place of the tree's. When reading fails the tree stays as it was.
  void LoadSnippets();
  // Reads the kind's file into Doc with the XML reader. Raises EKvToolsException "\"<file>\" is
  // not a valid Surround Templates file" when the document type is not "embrace_snippets"
  // (compared without regard to case) or the root element is not "snippets"; errors of the
  // reader pass through.
  void LoadDOMFromFile(TXMLDocument& Doc) const;
  // Writes the tree to the kind's file, replacing it as a whole only once the whole text is
  // written; errors of the writer pass through.
  void SaveSnippets() const;
  // The first template in tree order (parents before children, children in order) for every
  // language or for ALanguage whose NamePath equals AName without regard to case; nullptr
  // when there is none.
  TEmbraceSnippet* FindSnippet(const QString& AName, TSourceLanguageKind ALanguage) const;
  // Fills PredefinedMacros with the names of the macros the program fills itself.
  void InsertPredefinedMacros();
  // "pascal" (any case) gives lanPascal, every other text lanUndefined.
  static TSourceLanguageKind StrToSnippetLanguage(const QString& S);

  // The kind's file in the per-user data folder.
  QString SnippetsFileName() const;
  QString DefaultSnippetsResourceName() const;
  QString Description() const;
  QString HistoryName() const;

  TSurroundStoreKind Kind() const { return FKind; }
  TStringList* PredefinedMacros() const { return FPredefinedMacros.get(); }
  TEmbraceSnippetNode* Root() const { return FRoot.get(); }

private:
  // Writes the built-in collection to the kind's file; a failure is reported through the
  // application's exception handler and goes no further.
  void CreateDefaultSnippets() const;
  // Loads one element of the file into Current: folders, templates, transparent "snippets".
  void LoadElement(const TXMLElement& Element, TEmbraceSnippetNode* Current) const;
  void LoadSnippet(const TXMLElement& Element, TEmbraceSnippetNode* Current) const;
  void SaveNode(const TEmbraceSnippetNode& Node, TXMLElement* Parent) const;

  TSurroundStoreKind FKind;
  std::unique_ptr<TStringList> FPredefinedMacros;
  std::unique_ptr<TEmbraceSnippetNode> FRoot;
};

// The per-user data folder of the template files, with a trailing delimiter: computed on the
// first call and kept for the rest of the run.
QString EmbraceSnippetsFolder();
// Forgets the kept folder, so that the next call computes it again (for tests that point the
// user folders elsewhere).
void ResetEmbraceSnippetsFolder();

}  // namespace kyx
