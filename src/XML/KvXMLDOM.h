// The in-memory tree of the system's XML files: elements with attributes and children, text,
// comment, instruction and document type nodes, and the document at the root.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "World/Dictionaries.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace kyx {

enum TXMLElementType : uint8_t {
  xtDocument,
  xtElement,
  xtComment,
  xtInstruction,
  xtText,
  xtDTD,
  xtEntity,
  xtEntityRef,
  xtCDATA
};

// The reserved characters of XML text, in the order their entities are tried.
enum TXMLReservedChar : uint8_t { xrcAmp, xrcGt, xrcLt, xrcApos, xrcQuot };

// Deepest nesting of elements that the reader accepts and the writer writes. The system's
// own files nest a few levels; the bound keeps hostile or broken input from exhausting the
// stack.
inline constexpr int MaxXMLNestingDepth = 256;

// One node of the tree. A node owns its children: freeing a node frees its whole subtree and
// takes it out of its parent's children.
//
// Nodes are created with their parent as owner (new TXMLElement(Parent, ...)); a node
// created without a parent belongs to the caller until it is inserted somewhere.
class TXMLElement : public TObject {
public:
  // An element node (xtElement) named AName, appended to AParent's children when given.
  TXMLElement(TXMLElement* AParent, const QString& AName);
  // A node of any type with a value, appended to AParent's children when given.
  TXMLElement(TXMLElement* AParent, const QString& AValue, const QString& AName,
              TXMLElementType AType);
  // Clears the node, then takes it out of its parent's children.
  ~TXMLElement() override;

  // Frees all children, empties name and value and removes all attributes.
  virtual void Clear();

  // Appends Child and makes this element its parent. Nothing happens when Child is already
  // a child of this element. A Child that has another parent is taken out of that parent's
  // children first (a node never has two parents). Raises EKyxException "Recursion
  // detected" when Child is this element or one of its ancestors; the tree is unchanged then.
  void InsertChild(TXMLElement* Child);
  // Takes Child (which must be a child of this element) out of the children without
  // freeing it; its parent becomes nullptr.
  void RemoveChild(TXMLElement* Child);

  // The first child whose name equals AName without regard to case (any node type).
  bool FindElement(const QString& AName, int& Index) const;
  // Follows the names of Path one by one with FindElement; nullptr as soon as one is
  // missing; this element for an empty path.
  TXMLElement* GetPath(const QStringList& Path);
  // True for an element node whose name equals AName without regard to case.
  bool IsNamedElement(const QString& AName) const;

  // Attributes as name=value entries in the order they were added; names compare without
  // regard to case. Setting an attribute to the empty value (SetValues) removes it.
  TDictionary& Attributes() { return *FAttributes; }
  const TDictionary& Attributes() const { return *FAttributes; }
  int ChildCount() const { return static_cast<int>(FChildren.size()); }
  TXMLElement* Children(int Index) const;
  TXMLElementType ElementType() const { return FElementType; }
  const QString& Name() const { return FName; }
  void SetName(const QString& Value) { FName = Value; }
  TXMLElement* Parent() const { return FParent; }
  // Moves the node to a new parent (nullptr detaches it; the caller then owns it). Raises
  // EKyxException "Recursion detected" when Value is this node or lies below it.
  void SetParent(TXMLElement* Value);
  const QString& Value() const { return FValue; }
  void SetValue(const QString& Value) { FValue = Value; }

protected:
  // Frees the children, the deepest last, without recursion, so that a tree of any depth
  // can be freed.
  void FreeChildren();

private:
  bool IsSelfOrAncestorOf(const TXMLElement* Node) const;
  void DetachFromParent();

  std::unique_ptr<TDictionary> FAttributes;
  std::vector<TXMLElement*> FChildren;
  TXMLElementType FElementType;
  QString FName;
  TXMLElement* FParent = nullptr;
  QString FValue;
};

// The root of a tree: its name is the document type name, written as the document type line.
class TXMLDocument : public TXMLElement {
public:
  // Name "Document", version "1.0", indentation and declaration on.
  TXMLDocument();

  // The inherited Clear, then empties public id, system id, encoding and standalone, sets
  // version "1.0" and name "Document".
  void Clear() override;

  // The first child of type xtElement, nullptr when there is none.
  TXMLElement* GetRootElement() const;

  // When false, tag names are written in lower case.
  bool CaseSensitiveTags = false;
  // Write the XML declaration and the document type line.
  bool EmitDocType = true;
  QString Encoding;
  // Indent tag lines by nesting depth.
  bool IndentTags = true;
  QString PublicId;
  QString StandAlone;
  QString SystemId;
  QString Version = QStringLiteral("1.0");
};

// Value with each reserved character replaced by its entity; with ConvertLowAscii each
// character with code 0 to 31 becomes "&#x%X;" (upper-case hexadecimal, no leading zeros).
QString ConvertXMLReservedChars(const QString& Value, bool ConvertLowAscii);

// Decodes the five named entities (without regard to case) and character references
// ("&#x" with hexadecimal digits, "&#" with decimal digits, up to the next ";"; only the low
// 16 bits of the code are kept). Whatever does not match leaves the "&" as it is.
QString RestoreXMLReservedChars(const QString& Value);

}  // namespace kyx
