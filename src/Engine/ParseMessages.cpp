/*
 * Holds the messages of a parse in small objects, groups them by category, and keeps a module's
 * design info in step with line changes. A message stores its raw text, position and format flags,
 * and builds the full sentence only when asked; a column too large for its bit field goes to a
 * table shared by all messages. A messages item owns its messages and can spread them over child
 * items, one per category. When messages pass between items, room is reserved first and pointers
 * are dropped from the old list without freeing, so each message keeps one owner. Design infos are
 * created through factory functions that hand them to their module.
 */
#include "Engine/ParseMessages.h"

#include "Engine/ModuleItems.h"
#include "Engine/SourceLanguages.h"
#include "Engine/TextPool.h"
#include "World/Dictionaries.h"
#include "World/KvStrUtils.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace kyx {

namespace {

// The collection holds its items as TObject pointers (it frees them as such).
void* AsCollectionItem(TMessageDetails* Msg) { return static_cast<TObject*>(Msg); }
// Reverses AsCollectionItem step by step: the pointer becomes a TObject again, the type it was
// stored as, and then the message.
TMessageDetails* AsMessage(void* Item) { return static_cast<TMessageDetails*>(static_cast<TObject*>(Item)); }

}  // namespace

// --- TMessageDetails ------------------------------------------------------------------------

namespace {

// The columns of the messages whose column does not fit in their own bits (a line of millions
// of characters). Made once and never freed, so that messages freed late at exit find it.
struct TWideColumns {
  // The table is shared by the whole process, so every access to Columns must hold this lock.
  std::mutex Lock;
  // Keyed by the address of the message. An entry has to go when its message dies, since a later
  // message may be given the same address.
  std::unordered_map<const TMessageDetails*, int> Columns;
};

TWideColumns& WideColumns() {
  static TWideColumns* const table = new TWideColumns;
  return *table;
}

}  // namespace

// The packed bits and the side table exist to keep this size; a new member that exceeds it stops
// the build.
static_assert(sizeof(TMessageDetails) <= 32, "a message takes a 32-byte slot");

TMessageDetails::TMessageDetails(const QString& AMessage, int ALineNumber, int AColumn,
                                 TSourceMessageType AMessageType)
    : FMessage(AMessage), FLineNumber(ALineNumber) {
  // StoreColumn looks at the column bits already present before it writes, so it depends on FBits
  // holding a defined value by now.
  StoreColumn(AColumn);
  SetMessageType(AMessageType);
}

TMessageDetails::~TMessageDetails() {
  // Messages with an ordinary column own no table entry and are destroyed without taking the lock.
  if (StoredColumn() != cWideColumn) return;
  try {
    TWideColumns& wide = WideColumns();
    const std::lock_guard<std::mutex> guard(wide.Lock);
    wide.Columns.erase(this);
  } catch (...) {
    // Nothing leaves a destructor; the entry stays behind.
  }
}

// Msg is stored as given and only the format flag is set; Message appends the position when the
// text is read.
std::unique_ptr<TMessageDetails> TMessageDetails::CreateLineFmt(const QString& Msg, int ALineNumber, int AColumn,
                                                                TSourceMessageType AMessageType, bool WithColumn) {
  auto msg = std::make_unique<TMessageDetails>(Msg, ALineNumber, AColumn, AMessageType);
  msg->SetField(cLineFmtShift, 3u, WithColumn ? lfLineColumn : lfLine);
  return msg;
}

// Only the token is stored as text. The words around it are added by Message, which the
// tfUnexpectedToken flag tells to do so.
std::unique_ptr<TMessageDetails> TMessageDetails::CreateUnexpectedToken(const QString& Token, int ALineNumber,
                                                                        int AColumn, TSourceMessageType AMessageType) {
  std::unique_ptr<TMessageDetails> msg = CreateLineFmt(Token, ALineNumber, AColumn, AMessageType);
  msg->SetField(cTextFmtShift, 1u, tfUnexpectedToken);
  return msg;
}

QString TMessageDetails::UnexpectedTokenText(const QString& Token) {
  return Format(u"Unexpected token \"%s\"", {Token});
}

void TMessageDetails::Assign(const TMessageDetails& Source) {
  // There is nothing to copy, and the steps below are written for two separate objects.
  if (&Source == this) return;
  FCategory = Source.FCategory;
  // The column goes through StoreColumn because a wide one lives in the table under the source's
  // address. Copying its bits alone would set the marker without an entry for this object, and
  // Column would then fail.
  StoreColumn(Source.Column());
  FLineNumber = Source.FLineNumber;
  FMessage = Source.FMessage;
  // The type and the formats.
  FBits = (FBits & cColumnMask) | (Source.FBits & ~cColumnMask);
}

// Marker and table entry must come and go together: at() throws when the marker is set but no
// entry exists.
int TMessageDetails::Column() const {
  const int32_t stored = StoredColumn();
  if (stored != cWideColumn) return stored;
  TWideColumns& wide = WideColumns();
  const std::lock_guard<std::mutex> guard(wide.Lock);
  return wide.Columns.at(this);
}

void TMessageDetails::StoreColumn(int Value) {
  // The field is signed, so half the mask is its upper limit; a mask of 0xFF, for example, would
  // allow columns up to 127. The value cWideColumn is itself excluded, because it marks a column
  // kept in the table.
  const bool fits = Value > cWideColumn && Value <= int32_t(cColumnMask >> 1);
  const bool wasWide = StoredColumn() == cWideColumn;
  // The common case touches only this object's bits and needs no lock.
  if (fits && !wasWide) {
    SetField(0, cColumnMask, uint32_t(Value));
    return;
  }
  TWideColumns& wide = WideColumns();
  const std::lock_guard<std::mutex> guard(wide.Lock);
  if (fits) {
    // The column fits again, so the old table entry is removed before the marker is overwritten.
    wide.Columns.erase(this);
    SetField(0, cColumnMask, uint32_t(Value));
  } else {
    // The entry is written before the marker. If the insertion throws, the bits still describe the
    // previous column.
    wide.Columns[this] = Value;
    SetField(0, cColumnMask, uint32_t(cWideColumn));
  }
}

QString TMessageDetails::Message() const {
  // Filled in one pass: the text is never read as a format.
  const QString text = TextFmt() == tfUnexpectedToken ? UnexpectedTokenText(FMessage.Text()) : FMessage.Text();
  switch (LineFmt()) {
    case lfLineColumn:
      return Format(u"%s in line %d col %d", {text, FLineNumber, Column()});
    case lfLine:
      return Format(u"%s in line %d", {text, FLineNumber});
    case lfNone:
      break;
  }
  return text;
}

void TMessageDetails::SetMessage(const QString& Value) {
  FMessage = Value;
  // Value is taken as the finished text. Leaving the old formats on would wrap it in the token
  // phrase or append a position.
  SetField(cLineFmtShift, 3u, lfNone);
  SetField(cTextFmtShift, 1u, tfText);
}

// Freezes the composed sentence as plain text. Message has to run before the flags are cleared,
// since it reads them.
void TMessageDetails::KeepText() {
  if (LineFmt() == lfNone && TextFmt() == tfText) return;
  FMessage = Message();
  SetField(cLineFmtShift, 3u, lfNone);
  SetField(cTextFmtShift, 1u, tfText);
}

void TMessageDetails::SetColumn(int Value) {
  if (Value == Column()) return;
  // The text keeps naming the position where the message arose, so it is frozen before the column
  // changes.
  KeepText();
  StoreColumn(Value);
}

void TMessageDetails::SetLineNumber(int Value) {
  if (Value == FLineNumber) return;
  KeepText();
  FLineNumber = Value;
}

// --- TMessagesItem --------------------------------------------------------------------------

TMessagesItem::TMessagesItem() {
  SetKind(ckError);
  SetLineNr(0);
  // Clearing the list therefore frees the messages; code that moves them elsewhere uses RemoveAll
  // instead.
  FMessages.SetOwnesItems(true);
  // Every message is an object of its own: no duplicate search on adding.
  FMessages.SetDuplicates(dupAccept);
}

TMessagesItem::~TMessagesItem() = default;

TMessageDetails* TMessagesItem::AddMessage(const QString& Msg, int LineNr, int Column, TSourceMessageType MsgType) {
  auto msg = std::make_unique<TMessageDetails>(Msg, LineNr, Column, MsgType);
  // The unique_ptr lets go only after Add has succeeded, so a failing Add frees the message rather
  // than losing it. The returned pointer belongs to the list.
  FMessages.Add(AsCollectionItem(msg.get()));
  return msg.release();
}

TMessageDetails* TMessagesItem::AddMessageLineFmt(const QString& Msg, int LineNr, int Column,
                                                  TSourceMessageType MsgType, bool WithColumn) {
  std::unique_ptr<TMessageDetails> msg = TMessageDetails::CreateLineFmt(Msg, LineNr, Column, MsgType, WithColumn);
  FMessages.Add(AsCollectionItem(msg.get()));
  return msg.release();
}

TMessageDetails* TMessagesItem::AddUnexpectedToken(const QString& Token, int LineNr, int Column,
                                                   TSourceMessageType MsgType) {
  std::unique_ptr<TMessageDetails> msg = TMessageDetails::CreateUnexpectedToken(Token, LineNr, Column, MsgType);
  FMessages.Add(AsCollectionItem(msg.get()));
  return msg.release();
}

// Frees this item's own messages and invalidates pointers to them; messages in child items stay.
void TMessagesItem::ClearMessages() { FMessages.Clear(); }

TMessageDetails* TMessagesItem::Messages(int Index) const { return AsMessage(FMessages.Items(Index)); }

// Every message ends with a line break, the last one included. Messages held by child items are
// not part of the text.
QString TMessagesItem::GetAsText() const {
  QString text;
  for (int i = 0; i < MsgCount(); ++i) {
    text += Messages(i)->Message();
    text += QStringLiteral("\r\n");
  }
  return text;
}

// The most severe type among the item's own messages: an error ends the search at once, a warning
// is remembered, and an item without messages counts as smtInfo.
TSourceMessageType TMessagesItem::GetAccumulatedType() const {
  TSourceMessageType result = smtInfo;
  for (int i = 0; i < MsgCount(); ++i) {
    const TSourceMessageType type = Messages(i)->MessageType();
    if (type == smtError) return smtError;
    if (type == smtWarning) result = smtWarning;
  }
  return result;
}

void TMessagesItem::SetCategory(const QString& Value) {
  if (Value != FCategory) FCategory = Value;
}

void TMessagesItem::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TMessagesItem*>(Source);
  // A source of another class is left to the inherited Assign.
  if (!source) {
    TCodeItem::Assign(Source);
    return;
  }
  // Without this test ClearMessages would destroy the very messages that are to be copied.
  if (source == this) return;
  ClearMessages();
  for (int i = 0; i < source->MsgCount(); ++i) {
    auto copy = std::make_unique<TMessageDetails>();
    copy->Assign(*source->Messages(i));
    FMessages.Add(AsCollectionItem(copy.release()));
  }
  FCategory = source->FCategory;
}

// Moves the message objects instead of copying them, so pointers to them stay valid. Source ends
// up without messages but keeps its category.
void TMessagesItem::TakeMessages(TMessagesItem& Source) {
  if (&Source == this) return;
  ClearMessages();
  // With the room reserved no insertion fails, so no message has two owners for longer than
  // this loop.
  FMessages.SetCapacity(Source.MsgCount());
  for (int i = 0; i < Source.MsgCount(); ++i) FMessages.Add(Source.FMessages.Items(i));
  // Must be RemoveAll: this list owns the same objects by now, and clearing Source would free
  // them.
  Source.FMessages.RemoveAll();
  FCategory = Source.FCategory;
}

void TMessagesItem::GetStateAttrs(TDictionary& State) const {
  TCodeItem::GetStateAttrs(State);
  State.AddNameValue(QStringLiteral("Messages"), FormatLineBreaks(GetAsText()));
}

// Matches without regard to case, and a new item takes the spelling of the call that created it.
// Children of other classes are passed over.
TMessagesItem* TMessagesItem::AssureChildCat(const QString& Cat) {
  KYX_ASSERT(!Cat.isEmpty(), "A message category must not be empty");
  for (int i = 0; i < ChildCount(); ++i) {
    auto* child = dynamic_cast<TMessagesItem*>(Children(i));
    if (child && SameText(child->FCategory, Cat)) return child;
  }
  TMessagesItem* child = NewChild<TMessagesItem>(this);
  child->SetCategory(Cat);
  return child;
}

// Leaves out Item's own messages. A child with 2 messages and another with 3 that has a child with
// 1 give 6.
int TMessagesItem::CountChildMessages(const TMessagesItem& Item) {
  int count = 0;
  for (int i = 0; i < Item.ChildCount(); ++i)
    if (const auto* child = dynamic_cast<const TMessagesItem*>(Item.Children(i)))
      count += child->MsgCount() + CountChildMessages(*child);
  return count;
}

// Lists an item's own messages before those of its children, depth first. Only pointers are
// gathered; ownership does not change.
void TMessagesItem::CollectMessages(const TMessagesItem& From, std::vector<void*>& Into) {
  for (int i = 0; i < From.MsgCount(); ++i) Into.push_back(From.FMessages.Items(i));
  for (int i = 0; i < From.ChildCount(); ++i)
    if (const auto* child = dynamic_cast<const TMessagesItem*>(From.Children(i))) CollectMessages(*child, Into);
}

// Drops the pointers without freeing the messages, so the caller must already hold every one of
// them, as Categorize does in its order list.
void TMessagesItem::ReleaseMessages(TMessagesItem& From) noexcept {
  From.FMessages.RemoveAll();
  for (int i = 0; i < From.ChildCount(); ++i)
    if (auto* child = dynamic_cast<TMessagesItem*>(From.Children(i))) ReleaseMessages(*child);
}

void TMessagesItem::Categorize() {
  // The messages of an earlier grouping come back first, ahead of those added since, so each
  // category keeps its order and nothing is freed with the old category items. Each message
  // is moved once: the lists are filled in one pass each, after everything that may fail
  // (the room, the category items) is done, so that a failure leaves every message owned by
  // exactly one item.
  std::vector<void*> order;
  // Own messages plus those of all levels below, so the gathering that follows needs no further
  // allocation.
  order.reserve(static_cast<size_t>(MsgCount() + CountChildMessages(*this)));
  for (int i = 0; i < ChildCount(); ++i)
    if (const auto* child = dynamic_cast<const TMessagesItem*>(Children(i))) CollectMessages(*child, order);
  for (int i = 0; i < MsgCount(); ++i) order.push_back(FMessages.Items(i));
  // Reserved while the old owners still hold their messages. After the release below, only order
  // knows them until they are added here again.
  FMessages.SetCapacity(static_cast<int>(order.size()));
  for (int i = 0; i < ChildCount(); ++i)
    if (auto* child = dynamic_cast<TMessagesItem*>(Children(i))) ReleaseMessages(*child);
  FMessages.RemoveAll();
  for (void* msg : order) FMessages.Add(msg);
  // The old category items can go now, as they no longer hold messages.
  Clear();

  // The category item of each message, met from the last message to the first (the last
  // message of a category names it); a run of one category asks for its item once.
  std::vector<TMessagesItem*> target(order.size(), nullptr);
  std::vector<int> counts;
  std::vector<TMessagesItem*> items;
  TMessagesItem* last = nullptr;
  // Suppose the messages are a ("Hints"), b (no category) and c ("hints"). Walking backwards, c
  // creates the item "hints", b is passed over and a matches the same item, so target is item,
  // null, item. The last loop then puts a and c into that item, in this order, and b stays here.
  for (size_t i = order.size(); i-- > 0;) {
    const QString& category = static_cast<TMessageDetails*>(order[i])->Category();
    if (category.isEmpty()) continue;
    if (!last || !SameText(last->FCategory, category)) {
      last = AssureChildCat(category);
      // Only the latest category is remembered, so a sequence like X, Y, X asks for X twice; the
      // search keeps items free of duplicates.
      if (std::find(items.begin(), items.end(), last) == items.end()) items.push_back(last);
    }
    target[i] = last;
  }
  counts.assign(items.size(), 0);
  for (TMessagesItem* t : target)
    if (t) ++counts[size_t(std::find(items.begin(), items.end(), t) - items.begin())];
  // The room covers what the item already holds plus its share of the messages to come.
  for (size_t k = 0; k < items.size(); ++k) items[k]->FMessages.SetCapacity(items[k]->MsgCount() + counts[k]);
  // From here on nothing fails: the room is reserved.
  FMessages.RemoveAll();
  // Runs forward, unlike the search for targets, so messages of one category keep their relative
  // order.
  for (size_t i = 0; i < order.size(); ++i) {
    if (target[i])
      target[i]->FMessages.Add(order[i]);
    else
      FMessages.Add(order[i]);
  }
  SortChildren(CompareMessageCategories);
}

// Orders by category name. Any other class of child trips the assertion, so it suits only an item
// whose children are all messages items.
int CompareMessageCategories(TCodeItem* Item1, TCodeItem* Item2) {
  const auto* m1 = dynamic_cast<const TMessagesItem*>(Item1);
  const auto* m2 = dynamic_cast<const TMessagesItem*>(Item2);
  KYX_ASSERT(m1 && m2, "CompareMessageCategories compares messages items only");
  return CompareTextAscii(m1->Category(), m2->Category());
}

// --- design info ----------------------------------------------------------------------------

void TModuleDesignInfo::CheckModuleGiven(const TModuleItem* AModule) {
  KYX_ASSERT(AModule != nullptr, "A design info needs its module");
}

template <class T>
T* TModuleDesignInfo::HandToModule(std::unique_ptr<T> Info) {
  // The pointers are read before the move, after which Info is empty. From then on the module owns
  // the object and the result is only a reference to it.
  T* result = Info.get();
  TModuleItem* module = result->FModule;
  module->SetDesignInfo(std::move(Info));
  return result;
}

TModuleDesignInfo* TModuleDesignInfo::Create(TModuleItem* AModule) {
  // Checked before construction, because HandToModule goes through the module pointer without
  // testing it.
  CheckModuleGiven(AModule);
  return HandToModule(std::unique_ptr<TModuleDesignInfo>(new TModuleDesignInfo(AModule)));
}

// The base info keeps no line number, so edits to the code need no action; TDFMModuleDesignInfo
// overrides both notifications.
void TModuleDesignInfo::CodeLinesDeleted(int, int) {}

void TModuleDesignInfo::CodeLinesInserted(int, int) {}

// The comparison is left to the module's language rather than to a fixed rule about case.
bool TModuleDesignInfo::IsDesignClass(const QString& AName) const { return GetLanguage()->SameText(AName, FDesignClass); }

TSourceLanguage* TModuleDesignInfo::GetLanguage() const { return FModule->Language(); }

TDFMModuleDesignInfo* TDFMModuleDesignInfo::Create(TModuleItem* AModule, int ALineNr) {
  CheckModuleGiven(AModule);
  return HandToModule(std::unique_ptr<TDFMModuleDesignInfo>(new TDFMModuleDesignInfo(AModule, ALineNr)));
}

void TDFMModuleDesignInfo::CodeLinesDeleted(int StartPos, int NrLines) {
  if (FLineNr >= StartPos) FLineNr -= NrLines;
}

// Inserting at the stored line itself pushes it down: with FLineNr 10, two lines inserted at 10
// give 12, but inserted at 11 they leave it at 10.
void TDFMModuleDesignInfo::CodeLinesInserted(int InsPos, int NrLines) {
  if (FLineNr >= InsPos) FLineNr += NrLines;
}

}  // namespace kyx
