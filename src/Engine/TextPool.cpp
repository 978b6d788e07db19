#include "Engine/TextPool.h"

#include "Platform/Rtl/SysUtils.h"

#include <QHashFunctions>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace kyx {

// One distinct text. The fields that hold it are counted in its data's own reference count,
// beside the node's string and any QString copied out of it: the node is the text's only holder
// when that count is 1. A node is one allocator chunk of the smallest kind above its string.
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

// Set when the pool is gone (late at exit): nodes that fields still held then are freed by the
// last of them.
std::atomic<bool> GPoolGone{false};

// The distinct texts in an open-addressing table of node pointers (linear probing, at most
// three quarters full).
struct TTextPool {
  std::mutex Lock;
  std::vector<TPooledText::TNode*> Slots = std::vector<TPooledText::TNode*>(1024, nullptr);
  qsizetype Count = 0;
  // When the pool holds this many texts it first lets go of those nobody else holds.
  qsizetype PruneAt = 4096;

  ~TTextPool() {
    // Fields that still hold a text keep it; the last of them frees it.
    GPoolGone.store(true, std::memory_order_release);
    for (TPooledText::TNode* node : Slots)
      if (node && DataOf(node)->ref_.loadAcquire() == 1) delete node;
  }

  size_t Mask() const { return Slots.size() - 1; }

  TPooledText::TNode* Find(QStringView Text, size_t Hash) const {
    for (size_t i = Hash & Mask();; i = (i + 1) & Mask()) {
      TPooledText::TNode* node = Slots[i];
      if (!node) return nullptr;
      if (node->Text.size() == Text.size() && node->Text == Text) return node;
    }
  }

  static void Place(std::vector<TPooledText::TNode*>& Table, TPooledText::TNode* Node) {
    const size_t mask = Table.size() - 1;
    size_t i = HashOf(Node->Text) & mask;
    while (Table[i]) i = (i + 1) & mask;
    Table[i] = Node;
  }

  void Rebuild(size_t Capacity) {
    std::vector<TPooledText::TNode*> table(Capacity, nullptr);
    for (TPooledText::TNode* node : Slots)
      if (node) Place(table, node);
    Slots.swap(table);
  }

  void Insert(TPooledText::TNode* Node) {
    if ((Count + 1) * 4 > qsizetype(Slots.size()) * 3) Rebuild(Slots.size() * 2);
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
        delete node;
        node = nullptr;
      } else {
        ++kept;
      }
    }
    Count = kept;
    // The smallest table that holds them: it grows again as texts come.
    size_t capacity = 1024;
    while (qsizetype(capacity) * 3 < (Count + 1) * 4) capacity *= 2;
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
    // The pool keeps a block of exactly the text's size, on the heap: not the spare room of a
    // string that was built by appending, not the caller's raw or static data (whose capacity
    // reads 0).
    auto* node = new TPooledText::TNode(Text.capacity() == Text.size() ? Text : UnsharedCopy(Text));
    if (!node->Text.data_ptr().isMutable()) node->Text = UnsharedCopy(node->Text);  // counted data only
    DataOf(node)->ref();  // the caller's
    Insert(node);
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
  if (Node && Node != &EmptyNode()) DataOf(Node)->ref();
}

void TPooledText::Release(TNode* Node) noexcept {
  if (!Node || Node == &EmptyNode()) return;
  QArrayData* data = DataOf(Node);
  if (!GPoolGone.load(std::memory_order_acquire)) {
    // The node's own string holds the data too, so this never frees it while the pool lists it.
    data->deref();
    return;
  }
  // The pool is gone: the one holder whose release leaves the node's own string as the last
  // holder frees the node (two fields let go at once: only one of them sees the count fall to 1).
  if (data->ref_.fetchAndSubOrdered(1) == 2) delete Node;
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
