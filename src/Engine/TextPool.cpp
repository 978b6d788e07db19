#include "Engine/TextPool.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace kyx {

// One distinct text. Its string's data counts every holder: the node's own string, each field
// that holds the node and each QString copied out of one. While the pool lives the node's own
// reference keeps the data, and the pool lets the node go when it is the only one left. When
// the pool goes it drops the node's reference, and whoever holds the data last frees it: a
// field by the same steps a QString takes, a copy by its own destructor.
//
// A pooled node lies in its own text's block, behind the characters (see NewNode): one heap
// block a text. The node's string holds one reference to the block, so no copy of it frees the
// block while the node lives; the node is ended by its destructor alone, whose last step (the
// string's) frees the block when no one else holds it.
struct TPooledText::TNode {
  explicit TNode(const QString& AText) : Text(AText) {}
  QString Text;
};

namespace {

// The empty (not null) text: one node that is never counted nor freed.
TPooledText::TNode& EmptyNode() {
  static TPooledText::TNode node(QStringLiteral(""));
  return node;
}

const QString& NullText() {
  static const QString null;
  return null;
}

size_t HashOf(QStringView Text) { return qHash(Text, 0); }

// The reference count of a node's text data.
QArrayData* DataOf(TPooledText::TNode* Node) { return Node->Text.data_ptr().d_ptr(); }

// Drops one reference to a node's data and frees the block (node and text) with the last, as
// the string's destructor would. The node's own string is then never destroyed: its reference
// is the one dropped here, or was dropped before.
void DropReference(TPooledText::TNode* Node) noexcept {
  QArrayData* data = DataOf(Node);
  if (!data->deref()) QTypedArrayData<char16_t>::deallocate(data);
}

// A node for Text, made in one block with a copy of its characters: the characters and their
// terminator, then the node. Its string reports the text's size, and the room behind it is the
// node's, which no copy writes to while the node lives (a copy shares the block, so changing it
// makes it a block of its own).
TPooledText::TNode* NewNode(QStringView Text) {
  using TNode = TPooledText::TNode;
  static_assert(sizeof(TNode) % sizeof(char16_t) == 0 && alignof(TNode) <= alignof(std::max_align_t));
  const qsizetype size = Text.size();
  // The characters start on the node's alignment (a block's header is aligned like any heap
  // block); behind the terminator the node needs its alignment's padding and its own room. The
  // string's own terminator goes at the block's end, inside that room.
  constexpr qsizetype unitsPerAlign = qsizetype(alignof(TNode) / sizeof(char16_t));
  const qsizetype padded = (size + 1 + unitsPerAlign - 1) / unitsPerAlign * unitsPerAlign;
  QString block(padded + qsizetype(sizeof(TNode) / sizeof(char16_t)) - 1, Qt::Uninitialized);
  char16_t* chars = reinterpret_cast<char16_t*>(block.data());
  Q_ASSERT(reinterpret_cast<quintptr>(chars) % alignof(TNode) == 0);
  std::copy_n(Text.utf16(), size, chars);
  block.resize(size);  // the same block, now the text's size and terminated
  return new (chars + padded) TNode(block);
}

// Ends a node that no one else holds (see TNode): the block goes with the node's string.
void EndNode(TPooledText::TNode* Node) noexcept { Node->~TNode(); }

// The distinct texts in an open-addressing table of node pointers (linear probing, at most
// three quarters full). The table grows by half its size, not by doubling, so that it has
// less room to spare on the average; a hash picks its slot by its high bits (the product of the
// hash and the table's size, divided by 2^64), which needs no power of two.
struct TTextPool {
  std::mutex Lock;
  std::vector<TPooledText::TNode*> Slots = std::vector<TPooledText::TNode*>(1024, nullptr);
  qsizetype Count = 0;
  // When the pool holds this many texts it first lets go of those nobody else holds.
  qsizetype PruneAt = 4096;

  ~TTextPool() {
    // Texts that fields or copies still hold stay with them; the last of them frees each (the
    // threads that use the pool have ended by now).
    for (TPooledText::TNode* node : Slots)
      if (node) DropReference(node);
  }

  static size_t Home(size_t Hash, size_t Size) {
    return size_t((static_cast<unsigned __int128>(Hash) * Size) >> 64);
  }
  static size_t Next(size_t I, size_t Size) { return I + 1 == Size ? 0 : I + 1; }
  static size_t Grown(size_t Size) { return Size + Size / 2; }

  TPooledText::TNode* Find(QStringView Text, size_t Hash) const {
    const size_t size = Slots.size();
    for (size_t i = Home(Hash, size);; i = Next(i, size)) {
      TPooledText::TNode* node = Slots[i];
      if (!node) return nullptr;
      if (node->Text.size() == Text.size() && node->Text == Text) return node;
    }
  }

  static void Place(std::vector<TPooledText::TNode*>& Table, TPooledText::TNode* Node) {
    const size_t size = Table.size();
    size_t i = Home(HashOf(Node->Text), size);
    while (Table[i]) i = Next(i, size);
    Table[i] = Node;
  }

  void Rebuild(size_t Capacity) {
    std::vector<TPooledText::TNode*> table(Capacity, nullptr);
    for (TPooledText::TNode* node : Slots)
      if (node) Place(table, node);
    Slots.swap(table);
  }

  void Insert(TPooledText::TNode* Node) {
    if ((Count + 1) * 4 > qsizetype(Slots.size()) * 3) Rebuild(Grown(Slots.size()));
    Place(Slots, Node);
    ++Count;
  }

  // Frees the texts that only the pool holds: no field holds them and no QString shares their
  // data. Called with the lock held: every other holder got its text from here under the lock,
  // or copied it from such a holder, so a text that no one else holds now cannot gain a holder
  // while the lock is held.
  void Prune() {
    qsizetype kept = 0;
    for (TPooledText::TNode*& node : Slots) {
      if (!node) continue;
      if (DataOf(node)->ref_.loadAcquire() == 1) {
        EndNode(node);
        node = nullptr;
      } else {
        ++kept;
      }
    }
    Count = kept;
    // The smallest table that holds them: it grows again as texts come.
    size_t capacity = 1024;
    while (qsizetype(capacity) * 3 < (Count + 1) * 4) capacity = Grown(capacity);
    Rebuild(capacity);
    PruneAt = std::max<qsizetype>(4096, Count * 2);
  }

  // The node of Text, counted once more for the caller.
  TPooledText::TNode* Acquire(const QString& Text) {
    const size_t hash = HashOf(Text);
    const std::lock_guard<std::mutex> guard(Lock);
    if (TPooledText::TNode* node = Find(Text, hash)) {
      DataOf(node)->ref();
      return node;
    }
    if (Count >= PruneAt) Prune();
    // A block of the pool's own (never the caller's, whatever its spare room or its raw data).
    TPooledText::TNode* node = NewNode(Text);
    try {
      Insert(node);
    } catch (...) {
      EndNode(node);
      throw;
    }
    // The caller's reference, besides the node's own.
    DataOf(node)->ref();
    return node;
  }
};

// Made on first use and freed with the module that holds it (at exit, or when the add-in's
// library is unloaded, which must not leave the pool's texts behind).
TTextPool& Pool() {
  static TTextPool pool;
  return pool;
}

}  // namespace

const QString& TPooledText::Text() const noexcept { return FNode ? FNode->Text : NullText(); }

TPooledText::TNode* TPooledText::Acquire(const QString& Text) {
  if (Text.isNull()) return nullptr;
  if (Text.isEmpty()) return &EmptyNode();
  return Pool().Acquire(Text);
}

void TPooledText::AddRef(TNode* Node) noexcept {
  // The field copied from holds the node: it cannot go meanwhile.
  if (Node && Node != &EmptyNode()) DataOf(Node)->ref();
}

void TPooledText::Release(TNode* Node) noexcept {
  // While the pool lives the node's own reference keeps the data; the pool frees the node when
  // it prunes. Once the pool is gone the last holder frees it here.
  if (Node && Node != &EmptyNode()) DropReference(Node);
}

QString InternText(const QString& Text) {
  if (Text.isEmpty()) return Text;
  const TPooledText pooled(Text);
  return pooled.Text();
}

TTextPoolUse TextPoolUse(const std::function<void(const QString&)>& EachText) {
  TTextPool& pool = Pool();
  const std::lock_guard<std::mutex> guard(pool.Lock);
  TTextPoolUse use;
  use.Texts = pool.Count;
  use.NodeBytes = pool.Count * qsizetype(sizeof(TPooledText::TNode));
  use.TableBytes = qsizetype(pool.Slots.capacity() * sizeof(TPooledText::TNode*));
  if (EachText)
    for (const TPooledText::TNode* node : pool.Slots)
      if (node) EachText(node->Text);
  return use;
}

qsizetype InternedTextCount() {
  TTextPool& pool = Pool();
  const std::lock_guard<std::mutex> guard(pool.Lock);
  return pool.Count;
}

}  // namespace kyx
