/*
 * Keeps an XML tree in memory and converts reserved characters to entities and back. Each element
 * owns its children and points back to its parent; insertion, removal and destruction keep the two
 * sides in step, and insertion refuses a node that would become its own ancestor. Lookups walk the
 * children in order and compare names without regard to case. The two conversion functions work on
 * strings alone and share one entity table with the tree left out.
 */
#include "XML/KvXMLDOM.h"

#include "World/Kyx.Exceptions.h"

#include <algorithm>

namespace kyx {

namespace {

const QString SRecursionDetected = QStringLiteral("Recursion detected");

// Length counts the whole entity, with "&" and ";", so it serves both for appending and as the
// number of characters to skip.
struct TReservedEntity {
  QChar Char;
  const char16_t* Entity;
  int Length;
};

// In the order of TXMLReservedChar.
constexpr TReservedEntity ReservedEntities[] = {
    {QChar(u'&'), u"&amp;", 5}, {QChar(u'>'), u"&gt;", 4},     {QChar(u'<'), u"&lt;", 4},
    {QChar(u'\''), u"&apos;", 6}, {QChar(u'"'), u"&quot;", 6},
};

int HexDigitValue(QChar C) {
  const char16_t u = C.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

// The number of a character reference: hexadecimal (up to 32 bits) or decimal (up to the
// largest signed 32-bit number), digits only. False when Digits is no such number.
bool ConvertCharRefNumber(QStringView Digits, bool Hex, uint32_t& Code) {
  if (Digits.isEmpty()) return false;
  uint64_t value = 0;
  for (const QChar c : Digits) {
    const int d = Hex ? HexDigitValue(c) : (c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1);
    if (d < 0) return false;
    value = value * (Hex ? 16 : 10) + static_cast<uint64_t>(d);
    // Tested after each digit, so value stays far below the 64-bit limit however many digits
    // follow. Leading zeros do no harm.
    if (value > (Hex ? 0xFFFFFFFFull : 0x7FFFFFFFull)) return false;
  }
  Code = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

// --- TXMLElement --------------------------------------------------------------------

TXMLElement::TXMLElement(TXMLElement* AParent, const QString& AName)
    : TXMLElement(AParent, QString(), AName, xtElement) {}

TXMLElement::TXMLElement(TXMLElement* AParent, const QString& AValue, const QString& AName,
                         TXMLElementType AType)
    : FAttributes(std::make_unique<TDictionary>()), FElementType(AType), FName(AName),
      FValue(AValue) {
  // From here on the parent owns the new node and frees it with its other children.
  if (AParent) AParent->InsertChild(this);
}

// Detaching at the end lets a caller delete a node that is still in a tree: the parent's list
// loses its pointer and will not free it again.
TXMLElement::~TXMLElement() {
  TXMLElement::Clear();
  DetachFromParent();
}

void TXMLElement::Clear() {
  FreeChildren();
  FName.clear();
  FValue.clear();
  FAttributes->Clear();
}

void TXMLElement::FreeChildren() {
  // Every node is detached and stripped of its children before it is freed, so no destructor
  // walks a subtree: the depth of the tree costs heap, never stack.
  std::vector<TXMLElement*> pending;
  const auto takeChildren = [&pending](TXMLElement* Node) {
    // With the parent pointer cleared, the child's destructor returns from DetachFromParent() at
    // once instead of searching a list that is being emptied.
    for (TXMLElement* child : Node->FChildren) {
      child->FParent = nullptr;
      pending.push_back(child);
    }
    Node->FChildren.clear();
    Node->FChildren.shrink_to_fit();
  };
  takeChildren(this);
  // For children A and B, where B holds C, the order is B, C, A: taking B puts C on top of A.
  while (!pending.empty()) {
    TXMLElement* node = pending.back();  // the last child first
    pending.pop_back();
    takeChildren(node);
    delete node;
  }
}

TXMLElement* TXMLElement::Children(int Index) const {
  if (Index < 0 || Index >= ChildCount()) TList::IndexError(Index);
  return FChildren[static_cast<size_t>(Index)];
}

// The walk goes upward from Node and starts with Node itself, so an element counts as its own
// ancestor here; a null Node gives false.
bool TXMLElement::IsSelfOrAncestorOf(const TXMLElement* Node) const {
  for (const TXMLElement* n = Node; n; n = n->FParent)
    if (n == this) return true;
  return false;
}

// The remaining siblings keep their order. The node is not freed, so whoever detaches it must free
// it or insert it elsewhere.
void TXMLElement::DetachFromParent() {
  if (!FParent) return;
  auto& siblings = FParent->FChildren;
  const auto it = std::find(siblings.begin(), siblings.end(), this);
  if (it != siblings.end()) siblings.erase(it);
  if (siblings.empty()) siblings.shrink_to_fit();
  FParent = nullptr;
}

void TXMLElement::InsertChild(TXMLElement* Child) {
  KYX_ASSERT(Child != nullptr, "InsertChild: no child");
  // A child already here keeps its position rather than moving to the end.
  if (Child->FParent == this) return;
  // Only a node with children can be an ancestor of another; a fresh node is checked at once.
  if (Child == this || (!Child->FChildren.empty() && Child->IsSelfOrAncestorOf(this)))
    throw EKyxException(SRecursionDetected);
  // Follows the recursion check, so a refused insertion leaves both trees as they were. Leaving
  // the old parent first keeps the node from being listed, and later freed, twice.
  Child->DetachFromParent();
  FChildren.push_back(Child);
  Child->FParent = this;
}

void TXMLElement::RemoveChild(TXMLElement* Child) {
  const auto it = std::find(FChildren.begin(), FChildren.end(), Child);
  KYX_ASSERT(Child != nullptr && it != FChildren.end(), "RemoveChild: not a child of this element");
  Child->DetachFromParent();
}

// A null Value turns the node into a root of its own; otherwise it becomes the last child of
// Value, under the checks of InsertChild().
void TXMLElement::SetParent(TXMLElement* Value) {
  if (Value == FParent) return;
  if (Value)
    Value->InsertChild(this);
  else
    DetachFromParent();
}

// Gives the first match among the direct children, whatever their element type; Index is -1 when
// there is none.
bool TXMLElement::FindElement(const QString& AName, int& Index) const {
  for (int i = 0; i < ChildCount(); ++i) {
    if (SameText(FChildren[static_cast<size_t>(i)]->FName, AName)) {
      Index = i;
      return true;
    }
  }
  Index = -1;
  return false;
}

// An empty path gives this element. Each step takes the first match and does not go back: with two
// children "a", where just the second holds "b", the path "a", "b" gives nullptr.
TXMLElement* TXMLElement::GetPath(const QStringList& Path) {
  TXMLElement* node = this;
  for (const QString& name : Path) {
    int index;
    if (!node->FindElement(name, index)) return nullptr;
    node = node->FChildren[static_cast<size_t>(index)];
  }
  return node;
}

bool TXMLElement::IsNamedElement(const QString& AName) const {
  return FElementType == xtElement && SameText(FName, AName);
}

// --- TXMLDocument -------------------------------------------------------------------

TXMLDocument::TXMLDocument()
    : TXMLElement(nullptr, QString(), QStringLiteral("Document"), xtDocument) {}

void TXMLDocument::Clear() {
  TXMLElement::Clear();
  PublicId.clear();
  SystemId.clear();
  Encoding.clear();
  StandAlone.clear();
  Version = QStringLiteral("1.0");
  // The base Clear() has emptied the name, so the one set by the constructor is put back.
  SetName(QStringLiteral("Document"));
}

// Children of other types in front of the root element are skipped; a document without an element
// gives nullptr.
TXMLElement* TXMLDocument::GetRootElement() const {
  for (int i = 0; i < ChildCount(); ++i)
    if (Children(i)->ElementType() == xtElement) return Children(i);
  return nullptr;
}

// --- escaping -----------------------------------------------------------------------

QString ConvertXMLReservedChars(const QString& Value, bool ConvertLowAscii) {
  QString result;
  result.reserve(Value.size() + Value.size() / 8);
  // Each source character is handled once, so the "&" of an inserted entity is not escaped again;
  // "&lt;" in the input becomes "&amp;lt;".
  for (const QChar c : Value) {
    bool done = false;
    for (const TReservedEntity& e : ReservedEntities) {
      if (c == e.Char) {
        result.append(QStringView(e.Entity, e.Length));
        done = true;
        break;
      }
    }
    if (done) continue;
    // A line feed, code 10, becomes "&#xA;". Without the option, control characters pass through
    // as they are.
    if (ConvertLowAscii && c.unicode() < 32) {
      result.append(u"&#x");
      result.append(QString::number(c.unicode(), 16).toUpper());
      result.append(u';');
    } else {
      result.append(c);
    }
  }
  return result;
}

QString RestoreXMLReservedChars(const QString& Value) {
  if (!Value.contains(u'&')) return Value;
  const QStringView v(Value);
  const qsizetype n = v.size();
  QString result;
  result.reserve(n);
  // Position of the next ";" at or after the scan position, found once per ";" so that
  // many "&" without a ";" cost linear time.
  qsizetype semi = v.indexOf(u';');
  qsizetype i = 0;
  while (i < n) {
    const QChar c = v[i];
    // An "&" in the last position cannot begin an entity and is copied like ordinary text.
    if (c != u'&' || i + 1 >= n) {
      result.append(c);
      ++i;
      continue;
    }
    // The character after "&" narrows the candidates. It is upper-cased because entity names match
    // in either case, so "&LT;" is restored too.
    const char16_t next = v[i + 1].toUpper().unicode();
    qsizetype matched = 0;
    QChar replacement;
    const auto tryEntity = [&](TXMLReservedChar Which) {
      const TReservedEntity& e = ReservedEntities[Which];
      // Near the end of the text mid() returns fewer characters, and the comparison then fails
      // without reading past the end.
      if (matched == 0 && SameText(v.mid(i, e.Length), QStringView(e.Entity, e.Length))) {
        matched = e.Length;
        replacement = e.Char;
      }
    };
    switch (next) {
      case u'A':
        tryEntity(xrcAmp);
        tryEntity(xrcApos);
        break;
      case u'G':
        tryEntity(xrcGt);
        break;
      case u'L':
        tryEntity(xrcLt);
        break;
      case u'Q':
        tryEntity(xrcQuot);
        break;
      case u'#': {
        const bool hex = i + 2 < n && v[i + 2] == u'x';  // lower-case x only
        const bool dec = !hex && i + 2 < n && v[i + 2] >= u'0' && v[i + 2] <= u'9';
        if (!hex && !dec) break;
        const qsizetype digitsStart = i + (hex ? 3 : 2);
        // A ";" before the digits belongs to text already passed, so the search moves on. Once
        // none is found, semi stays negative and later references skip the search.
        if (semi >= 0 && semi < digitsStart) semi = v.indexOf(u';', digitsStart);
        if (semi < 0) break;
        uint32_t code;
        // For "&#x41;" at position 0 the digits start at 3 and ";" is at 5: "41" gives 65, six
        // characters are consumed and "A" is appended.
        if (ConvertCharRefNumber(v.mid(digitsStart, semi - digitsStart), hex, code)) {
          matched = semi - i + 1;
          replacement = QChar(static_cast<char16_t>(code & 0xFFFFu));
        }
        break;
      }
      default:
        break;
    }
    if (matched > 0) {
      result.append(replacement);
      // Skips the whole entity, so restored text is not read again: "&amp;lt;" becomes "&lt;", not
      // "<".
      i += matched;
    } else {
      // An unrecognized "&" is kept, and scanning goes on with the character after it.
      result.append(c);
      ++i;
    }
  }
  return result;
}

}  // namespace kyx
