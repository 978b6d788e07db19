/*
 * Implements Delphi-style object and list classes: assignment between objects, a list of untyped
 * pointers, a list of objects that can own them, and string lists that pair each line with an
 * object. The abstract string list builds lookup, name=value, text and delimited formats on a few
 * overridable primitives; TStringList stores the items in a vector and overrides the primitives,
 * plus the operations it can do faster or with ownership in mind. Bad indexes and refused
 * operations raise exceptions. Changes to a TStringList are bracketed by Changing and Changed, and
 * BeginUpdate and EndUpdate fold many of them into one pair of notifications.
 */
#include "Platform/Rtl/Classes.h"

#include "Platform/Rtl/SafeSort.h"

#include <algorithm>

namespace kyx {

TObject::~TObject() = default;

// --- TPersistent --------------------------------------------------------------------

void TPersistent::Assign(const TPersistent* Source) {
  // The target asks the source to do the copy, so a source class can support targets that do not
  // know it. When neither side handles the pair, the default AssignTo comes back to the target's
  // AssignError, which raises.
  if (Source)
    Source->AssignTo(this);
  else
    AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) const { Dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* Source) const {
  // A null Source reaches this point from Assign and is reported as "nil".
  const QString src = Source ? QString::fromLatin1(Source->ClassName()) : QStringLiteral("nil");
  throw EConvertError(Format(u"Cannot assign a %s to a %s", {src, QString::fromLatin1(ClassName())}));
}

// --- TList --------------------------------------------------------------------------

void TList::IndexError(int Index) { throw EListError(Format(u"List index out of bounds (%d)", {Index})); }

// IndexError throws, so code after this call can rely on 0 <= Index < Count().
void TList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
}

int TList::Add(void* Item) {
  FItems.push_back(Item);
  return Count() - 1;
}

void TList::Insert(int Index, void* Item) {
  // Index equal to Count() is allowed and appends.
  if (Index < 0 || Index > Count()) IndexError(Index);
  FItems.insert(FItems.begin() + Index, Item);
}

void TList::Delete(int Index) {
  CheckIndex(Index);
  FItems.erase(FItems.begin() + Index);
}

// Takes out the first occurrence only and returns the index it had, or -1 when the item is absent.
int TList::Remove(void* Item) {
  const int i = IndexOf(Item);
  if (i >= 0) Delete(i);
  return i;
}

void* TList::Extract(void* Item) {
  const int i = IndexOf(Item);
  if (i < 0) return nullptr;
  Delete(i);
  return Item;
}

int TList::IndexOf(const void* Item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == Item) return static_cast<int>(i);
  return -1;
}

void TList::Clear() {
  FItems.clear();
  // Clearing a vector keeps its memory; this asks for the memory to be given back as well.
  FItems.shrink_to_fit();
}

void TList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FItems[Index1], FItems[Index2]);
}

// NewIndex is the item's final index, counted after its removal: moving 0 to 2 in [a, b, c] first
// leaves [b, c], then inserts at 2 and gives [b, c, a].
void TList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  void* item = FItems[CurIndex];
  FItems.erase(FItems.begin() + CurIndex);
  FItems.insert(FItems.begin() + NewIndex, item);
}

void TList::Sort(TListSortCompare Compare) {
  // Compare returns a negative, zero or positive number, while the sort wants a strict "comes
  // before"; only a negative result counts, so equal items are never reported as before each
  // other.
  SafeStableSort(FItems, [Compare](void* a, void* b) { return Compare(a, b) < 0; });
}

void TList::SortWith(const std::function<int(void*, void*)>& Compare) {
  SafeStableSort(FItems, [&Compare](void* a, void* b) { return Compare(a, b) < 0; });
}

void* TList::Get(int Index) const {
  CheckIndex(Index);
  return FItems[Index];
}

void TList::Put(int Index, void* Item) {
  CheckIndex(Index);
  FItems[Index] = Item;
}

void TList::SetCount(int NewCount) {
  if (NewCount < 0) throw EListError(Format(u"List count out of bounds (%d)", {NewCount}));
  // Shrinking drops the pointers at the end without freeing what they point to; growing fills the
  // new places with nullptr.
  FItems.resize(NewCount, nullptr);
}

void TList::SetCapacity(int NewCapacity) {
  if (NewCapacity < Count()) throw EListError(Format(u"List capacity out of bounds (%d)", {NewCapacity}));
  // Reserving only grows the storage, so a capacity below the present one but not below the count
  // leaves it as it is.
  FItems.reserve(NewCapacity);
}

// --- TObjectList --------------------------------------------------------------------

TObjectList::~TObjectList() { Clear(); }

int TObjectList::Add(TObject* Item) { return FList.Add(Item); }
void TObjectList::Insert(int Index, TObject* Item) { FList.Insert(Index, Item); }

void TObjectList::Delete(int Index) {
  TObject* item = Get(Index);
  // The item leaves the list before it is destroyed, so a destructor that looks at this list no
  // longer finds the dying object there.
  FList.Delete(Index);
  if (FOwnsObjects) delete item;
}

// Goes through Delete, so an owning list also destroys the item. Extract is the way to take an
// item out alive.
int TObjectList::Remove(TObject* Item) {
  const int i = IndexOf(Item);
  if (i >= 0) Delete(i);
  return i;
}

TObject* TObjectList::Extract(TObject* Item) { return static_cast<TObject*>(FList.Extract(Item)); }
int TObjectList::IndexOf(const TObject* Item) const { return FList.IndexOf(Item); }

void TObjectList::Clear() {
  // Last first; an item's destructor may change the list, so re-check the count each time.
  while (Count() > 0) Delete(Count() - 1);
  // The list is already empty here; this call releases its storage.
  FList.Clear();
}

// --- TStrings -----------------------------------------------------------------------

TStrings::~TStrings() = default;

void TStrings::Error(const QString& Msg, int Data) const { throw EStringListError(Format(Msg, {Data})); }
void TStrings::IndexError(int Index) const { Error(QStringLiteral("List index out of bounds (%d)"), Index); }

// The base class stores no objects: reads give nullptr and PutObject ignores what it gets.
// AddObject and InsertObject therefore still work in a descendant that keeps strings only.
TObject* TStrings::GetObject(int) const { return nullptr; }

// Replaces a line by deleting and inserting it again, and carries its object over, since Delete
// drops the line together with the object.
void TStrings::Put(int Index, const QString& S) {
  TObject* obj = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, obj);
}

void TStrings::PutObject(int, TObject*) {}

void TStrings::InsertObject(int Index, const QString& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

int TStrings::Add(const QString& S) {
  const int i = Count();
  Insert(i, S);
  return i;
}

int TStrings::AddObject(const QString& S, TObject* AObject) {
  const int i = Add(S);
  PutObject(i, AObject);
  return i;
}

int TStrings::IndexOf(const QString& S) const {
  const int n = Count();
  for (int i = 0; i < n; ++i)
    if (CompareStrings(Get(i), S) == 0) return i;
  return -1;
}

// Compares the part before the first separator with Name. Lines without a separator never match,
// and of several lines with the same name the first wins.
int TStrings::IndexOfName(const QString& Name) const {
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    const QString s = Get(i);
    const qsizetype p = s.indexOf(FNameValueSeparator);
    if (p >= 0 && CompareStrings(s.left(p), Name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* AObject) const {
  const int n = Count();
  for (int i = 0; i < n; ++i)
    if (GetObject(i) == AObject) return i;
  return -1;
}

void TStrings::Exchange(int Index1, int Index2) {
  BeginUpdate();
  try {
    // The first line and its object are saved because the next two steps overwrite them. The
    // update bracket turns the separate writes into one change, and the catch block closes it
    // before rethrowing so the update count stays balanced.
    const QString s = Get(Index1);
    TObject* o = GetObject(Index1);
    Put(Index1, Get(Index2));
    PutObject(Index1, GetObject(Index2));
    Put(Index2, s);
    PutObject(Index2, o);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  BeginUpdate();
  try {
    const QString s = Get(CurIndex);
    TObject* o = GetObject(CurIndex);
    // The object is detached first, so Delete finds none on the line; InsertObject attaches it
    // again at the new place. NewIndex counts the lines after the removal.
    PutObject(CurIndex, nullptr);
    Delete(CurIndex);
    InsertObject(NewIndex, s, o);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TStrings*>(Source)) {
    // Clear would otherwise empty the very list that is about to be copied.
    if (src == this) return;
    BeginUpdate();
    try {
      Clear();
      FNameValueSeparator = src->FNameValueSeparator;
      FQuoteChar = src->FQuoteChar;
      FDelimiter = src->FDelimiter;
      FLineBreak = src->FLineBreak;
      FStrictDelimiter = src->FStrictDelimiter;
      AddStrings(*src);
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  // Any other source, null included, takes the general path: the source's AssignTo gets its
  // chance, and an exception follows if it does not support a string list.
  TPersistent::Assign(Source);
}

void TStrings::AddStrings(const TStrings& Strings) {
  BeginUpdate();
  try {
    // The count is read once, so adding a list to itself doubles it instead of running on forever.
    // Object pointers are copied, not the objects, so both lists then refer to the same ones.
    const int n = Strings.Count();
    for (int i = 0; i < n; ++i) AddObject(Strings.Get(i), Strings.GetObject(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::AddStrings(const QStringList& Strings) {
  BeginUpdate();
  try {
    for (const QString& s : Strings) Add(s);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

int TStrings::AddPair(const QString& Name, const QString& Value) { return Add(Name + FNameValueSeparator + Value); }

// Compares strings exactly, unlike IndexOf, which goes through CompareStrings and may ignore case.
// Objects and separator settings play no part.
bool TStrings::Equals(const TStrings& Strings) const {
  const int n = Count();
  if (n != Strings.Count()) return false;
  for (int i = 0; i < n; ++i)
    if (Get(i) != Strings.Get(i)) return false;
  return true;
}

QString TStrings::Names(int Index) const {
  const QString s = Get(Index);
  const qsizetype p = s.indexOf(FNameValueSeparator);
  return p >= 0 ? s.left(p) : QString();
}

// An empty result means either that the name is absent or that its value is empty; IndexOfName
// tells the two apart.
QString TStrings::Values(const QString& Name) const {
  const int i = IndexOfName(Name);
  if (i < 0) return {};
  const QString s = Get(i);
  return s.mid(s.indexOf(FNameValueSeparator) + 1);
}

// An empty Value removes the line, so a name with an empty value cannot be set this way. For a new
// name an empty line is added first and then overwritten, which lets both cases share the Put.
void TStrings::SetValues(const QString& Name, const QString& Value) {
  int i = IndexOfName(Name);
  if (!Value.isEmpty()) {
    if (i < 0) i = Add(QString());
    Put(i, Name + FNameValueSeparator + Value);
  } else if (i >= 0) {
    Delete(i);
  }
}

QString TStrings::ValueFromIndex(int Index) const {
  if (Index < 0) return {};
  const QString s = Get(Index);
  const qsizetype p = s.indexOf(FNameValueSeparator);
  return p >= 0 ? s.mid(p + 1) : QString();
}

void TStrings::SetValueFromIndex(int Index, const QString& Value) {
  if (!Value.isEmpty()) {
    // A negative index appends a line. Names finds no separator in the new empty line, so the
    // result has an empty name: the separator followed by Value.
    if (Index < 0) Index = Add(QString());
    Put(Index, Names(Index) + FNameValueSeparator + Value);
  } else if (Index >= 0) {
    Delete(Index);
  }
}

// Every line gets a line break, the last one included. The first pass adds up the length so that
// the second can append without reallocating.
QString TStrings::Text() const {
  const int n = Count();
  QString r;
  qsizetype len = 0;
  for (int i = 0; i < n; ++i) len += Get(i).size() + FLineBreak.size();
  r.reserve(len);
  for (int i = 0; i < n; ++i) {
    r += Get(i);
    r += FLineBreak;
  }
  return r;
}

// Accepts CR, LF and CRLF, also mixed. A break ends a line rather than starting one: "a\r\n\nb\n"
// gives "a", "" and "b", with no empty line at the end.
void TStrings::SetText(QStringView Value) {
  BeginUpdate();
  try {
    Clear();
    const qsizetype n = Value.size();
    qsizetype start = 0, i = 0;
    while (i < n) {
      const QChar c = Value[i];
      if (c == u'\r' || c == u'\n') {
        Add(Value.mid(start, i - start).toString());
        // Steps over the LF of a CRLF pair, which would otherwise count as a second, empty line.
        if (c == u'\r' && i + 1 < n && Value[i + 1] == u'\n') ++i;
        ++i;
        start = i;
      } else {
        ++i;
      }
    }
    if (start < n) Add(Value.mid(start).toString());
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

QString TStrings::GetDelimited(QChar Delim, QChar Quote, bool Strict) const {
  const int n = Count();
  // A single empty string would give an empty text, which reads back as no items at all; a pair of
  // quotes keeps the two apart.
  if (n == 1 && Get(0).isEmpty()) return QString(2, Quote);
  QString r;
  for (int i = 0; i < n; ++i) {
    QString s = Get(i);
    bool needQuote = false;
    for (QChar c : s) {
      // Blanks and control characters need quotes only in non-strict mode, where the reader takes
      // them as the end of an item. With a comma and double quotes, the items a b and c become "a
      // b",c in that mode, and a b,c in strict mode.
      if (c == Quote || c == Delim || (!Strict && c.unicode() <= 32) || c.unicode() == 0) {
        needQuote = true;
        break;
      }
    }
    if (needQuote) {
      QString q;
      q.reserve(s.size() + 2);
      q += Quote;
      for (QChar c : s) {
        q += c;
        // A quote inside the item is doubled; SetDelimited reads the pair back as one quote.
        if (c == Quote) q += c;
      }
      q += Quote;
      s = q;
    }
    if (i > 0) r += Delim;
    r += s;
  }
  return r;
}

// Reads items until the text ends. In non-strict mode, blanks and control characters also separate
// items, so a b,c gives three items; in strict mode only the delimiter does, and the first item is
// "a b".
void TStrings::SetDelimited(QStringView Value, QChar Delim, QChar Quote, bool Strict) {
  BeginUpdate();
  try {
    Clear();
    // The text ends at a NUL character, as a zero-terminated text would.
    const qsizetype nul = Value.indexOf(QChar(u'\0'));
    const qsizetype n = nul < 0 ? Value.size() : nul;
    qsizetype p = 0;
    auto skipBlanks = [&] {
      if (!Strict)
        while (p < n && Value[p].unicode() >= 1 && Value[p].unicode() <= 32) ++p;
    };
    skipBlanks();
    while (p < n) {
      QString s;
      if (Value[p] == Quote) {
        ++p;
        while (p < n) {
          if (Value[p] == Quote) {
            // Two quotes in a row stand for one quote in the item; a lone quote closes it. An item
            // whose closing quote is absent runs to the end of the text.
            if (p + 1 < n && Value[p + 1] == Quote) {
              s += Quote;
              p += 2;
              continue;
            }
            ++p;
            break;
          }
          s += Value[p++];
        }
      } else {
        const qsizetype b = p;
        while (p < n && (Strict || Value[p].unicode() > 32) && Value[p] != Delim) ++p;
        s = Value.mid(b, p - b).toString();
      }
      Add(s);
      skipBlanks();
      if (p < n && Value[p] == Delim) {
        // A delimiter as the very last character still announces an item: "a," gives "a" and an
        // empty string. The outer loop would stop before adding it.
        if (p + 1 == n) Add(QString());
        do {
          ++p;
        } while (!Strict && p < n && Value[p].unicode() >= 1 && Value[p].unicode() <= 32);
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

QString TStrings::CommaText() const { return GetDelimited(QChar(u','), QChar(u'"'), false); }
void TStrings::SetCommaText(QStringView Value) { SetDelimited(Value, QChar(u','), QChar(u'"'), false); }
QString TStrings::DelimitedText() const { return GetDelimited(FDelimiter, FQuoteChar, FStrictDelimiter); }
void TStrings::SetDelimitedText(QStringView Value) { SetDelimited(Value, FDelimiter, FQuoteChar, FStrictDelimiter); }

QStringList TStrings::ToStringList() const {
  QStringList r;
  const int n = Count();
  r.reserve(n);
  for (int i = 0; i < n; ++i) r.append(Get(i));
  return r;
}

void TStrings::SetStringList(const QStringList& Lines) {
  BeginUpdate();
  try {
    Clear();
    // A string list takes its room at once instead of growing line by line.
    if (auto* list = dynamic_cast<TStringList*>(this)) list->SetCapacity(static_cast<int>(Lines.size()));
    for (const QString& s : Lines) Add(s);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Calls nest, and only the outermost pair notifies. SetUpdateState runs before the count rises
// here and after it falls to zero in EndUpdate, because Changing and Changed stay silent while the
// count is above zero.
void TStrings::BeginUpdate() {
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  // A surplus call is ignored, so the count cannot go negative.
  if (FUpdateCount <= 0) return;
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

int TStrings::CompareStrings(const QString& S1, const QString& S2) const { return CompareText(S1, S2); }

// --- TStringList --------------------------------------------------------------------

TStringList::~TStringList() {
  // With the handlers gone, destructors of owned objects that touch this list cannot call back
  // into code that expects a complete list.
  OnChange = nullptr;
  OnChanging = nullptr;
  if (FOwnsObjects)
    for (auto& item : FList) {
      TObject* o = item.FObject;
      // The pointer is cleared before the object dies, so its destructor does not find itself in
      // the list.
      item.FObject = nullptr;
      delete o;
    }
}

void TStringList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
}

QString TStringList::Get(int Index) const {
  CheckIndex(Index);
  return FList[Index].FString;
}

TObject* TStringList::GetObject(int Index) const {
  CheckIndex(Index);
  return FList[Index].FObject;
}

void TStringList::Put(int Index, const QString& S) {
  // Free placement could break the order that Find's binary search relies on, so a sorted list
  // refuses Put, Insert and InsertObject.
  if (FSorted) Error(QStringLiteral("Operation not allowed on sorted list"), 0);
  CheckIndex(Index);
  Changing();
  FList[Index].FString = S;
  Changed();
}

void TStringList::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index);
  Changing();
  TObject* old = FList[Index].FObject;
  FList[Index].FObject = AObject;
  // The new object is already stored when the old one is freed. Putting the same object again must
  // not free it, hence the second comparison.
  if (FOwnsObjects && old && old != AObject) delete old;
  Changed();
}

void TStringList::Insert(int Index, const QString& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(int Index, const QString& S, TObject* AObject) {
  if (FSorted) Error(QStringLiteral("Operation not allowed on sorted list"), 0);
  if (Index < 0 || Index > Count()) IndexError(Index);
  InsertItem(Index, S, AObject);
}

// Does not check for a sorted list, so the caller must pass an index that keeps the order;
// AddObject gets it from Find.
void TStringList::InsertItem(int Index, const QString& S, TObject* AObject) {
  Changing();
  FList.insert(FList.begin() + Index, TStringItem{S, AObject});
  Changed();
}

void TStringList::Delete(int Index) {
  CheckIndex(Index);
  Changing();
  TObject* o = FList[Index].FObject;
  FList.erase(FList.begin() + Index);
  if (FOwnsObjects) delete o;
  Changed();
}

void TStringList::Clear() {
  if (FList.empty()) return;
  Changing();
  std::vector<TStringItem> old;
  // The items move to a local vector first, so the list is already empty while the owned objects
  // are destroyed.
  old.swap(FList);
  if (FOwnsObjects)
    for (auto& item : old) delete item.FObject;
  Changed();
}

int TStringList::Add(const QString& S) { return AddObject(S, nullptr); }

// Appends to an unsorted list; in a sorted one Find supplies the place. For a duplicate under
// dupIgnore the existing index is returned and AObject is not stored.
int TStringList::AddObject(const QString& S, TObject* AObject) {
  int index;
  if (!FSorted) {
    index = Count();
  } else if (Find(S, index)) {
    switch (FDuplicates) {
      case TDuplicates::dupIgnore:
        return index;
      case TDuplicates::dupError:
        // Error throws, so control does not fall into the next case.
        Error(QStringLiteral("String list does not allow duplicates"), 0);
      case TDuplicates::dupAccept:
        break;
    }
  }
  InsertItem(index, S, AObject);
  return index;
}

// Appends a whole batch with one Changing and Changed pair. In a sorted list the batch must
// continue the order from the last item on; that is checked for all strings before the first is
// added, so an exception leaves the list unchanged.
void TStringList::AddInOrder(std::vector<QString> Strings) {
  if (Strings.empty()) return;
  if (FSorted) {
    // The smallest comparison result allowed between neighbours: 0 lets equal strings follow each
    // other, 1 demands that each be greater than the one before.
    const int least = FDuplicates == TDuplicates::dupAccept ? 0 : 1;
    const QString* last = FList.empty() ? nullptr : &FList.back().FString;
    for (const QString& s : Strings) {
      if (last && CompareStrings(s, *last) < least)
        Error(QStringLiteral("Strings added in order to a sorted list are out of order"), 0);
      last = &s;
    }
  }
  Changing();
  FList.reserve(FList.size() + Strings.size());
  for (QString& s : Strings) FList.push_back(TStringItem{std::move(s), nullptr});
  Changed();
}

// Returns whether S is present and sets Index either way: to a match, or to the place where S
// belongs. The list must be ordered by CompareStrings.
bool TStringList::Find(const QString& S, int& Index) const {
  // Strings often come in order: one after the last item costs one comparison.
  if (!FList.empty() && CompareStrings(FList.back().FString, S) < 0) {
    Index = Count();
    return false;
  }
  bool found = false;
  int l = 0, h = Count() - 1;
  while (l <= h) {
    const int i = (l + h) >> 1;
    const int c = CompareStrings(FList[i].FString, S);
    if (c < 0) {
      l = i + 1;
    } else {
      // The search goes on to the left after a match, so with dupAccept Index ends at the first of
      // several equal strings: looking for b in [a, b, b, c] gives 1. Otherwise setting l to i
      // ends the loop at once, as h is then i - 1.
      h = i - 1;
      if (c == 0) {
        found = true;
        if (FDuplicates != TDuplicates::dupAccept) l = i;
      }
    }
  }
  Index = l;
  return found;
}

int TStringList::IndexOf(const QString& S) const {
  if (!FSorted) return TStrings::IndexOf(S);
  int i;
  return Find(S, i) ? i : -1;
}

// String and object swap places together, so no owned object is freed, and a single pair of
// notifications covers the exchange.
void TStringList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  std::swap(FList[Index1], FList[Index2]);
  Changed();
}

void TStringList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  Changing();
  TStringItem item = std::move(FList[CurIndex]);
  FList.erase(FList.begin() + CurIndex);
  FList.insert(FList.begin() + NewIndex, std::move(item));
  Changed();
}

int TStringList::CompareStrings(const QString& S1, const QString& S2) const {
  return FCaseSensitive ? CompareStr(S1, S2) : CompareText(S1, S2);
}

// Lists of fewer than two items return early, without notifications.
void TStringList::SortRange(const std::function<bool(const TStringItem&, const TStringItem&)>& Less) {
  if (FList.size() < 2) return;
  Changing();
  SafeStableSort(FList, Less);
  Changed();
}

void TStringList::Sort() {
  SortRange([this](const TStringItem& a, const TStringItem& b) { return CompareStrings(a.FString, b.FString) < 0; });
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
  if (FList.size() < 2) return;
  // Sort an index permutation so the callback sees the list as it stands.
  std::vector<int> order(FList.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  SafeStableSort(order, [&](int a, int b) { return Compare(*this, a, b) < 0; });
  Changing();
  std::vector<TStringItem> sorted;
  sorted.reserve(FList.size());
  // The permutation names old positions: for [b, c, a] it is 2, 0, 1, which gives [a, b, c].
  // Changing fires only now, after the last comparison, as the list has been untouched until here.
  for (int i : order) sorted.push_back(std::move(FList[i]));
  FList.swap(sorted);
  Changed();
}

void TStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  // Sorting comes before the flag is set, so the list is in order by the time Find starts to rely
  // on it. Switching the flag off leaves the items where they are.
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  // The new comparison can order the same strings differently, and Find would miss items in a list
  // still sorted by the old one.
  if (FSorted) Sort();
}

void TStringList::SetCapacity(int Value) {
  // A value below the count is ignored, where TList raises an exception.
  if (Value >= Count()) FList.reserve(Value);
}

void TStringList::SetUpdateState(bool Updating) {
  if (Updating)
    Changing();
  else
    Changed();
}

// Silent inside an update block; the outermost EndUpdate then reports once for the whole block,
// even if nothing was changed in it.
void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

}  // namespace kyx
