#include "Engine/TextPool.h"

#include "Platform/Rtl/SysUtils.h"

#include <QSet>

#include <algorithm>
#include <mutex>

namespace kyx {

namespace {

struct TTextPool {
  std::mutex Lock;
  QSet<QString> Texts;
  // When the pool holds this many texts it first lets go of those nobody else holds.
  qsizetype PruneAt = 4096;

  // Drops the texts whose data only the pool holds. Called with the lock held: every other
  // holder of a pooled text got it from here under the lock, or copied it from such a holder,
  // so a text that no one else holds now cannot gain a holder while the lock is held.
  void Prune() {
    for (auto it = Texts.cbegin(); it != Texts.cend();) {
      if (!it->data_ptr().isShared())
        it = Texts.erase(it);
      else
        ++it;
    }
    PruneAt = std::max<qsizetype>(4096, Texts.size() * 2);
  }
};

// Made on first use and freed with the module that holds it (at exit, or when the add-in's
// library is unloaded, which must not leave the pool's texts behind). Trees freed later keep
// their texts: each is a string of its own that the pool only shared.
TTextPool& Pool() {
  static TTextPool pool;
  return pool;
}

}  // namespace

QString InternText(const QString& Text) {
  if (Text.isEmpty()) return Text;
  TTextPool& pool = Pool();
  const std::lock_guard<std::mutex> guard(pool.Lock);
  if (const auto it = pool.Texts.constFind(Text); it != pool.Texts.cend()) return *it;
  if (pool.Texts.size() >= pool.PruneAt) pool.Prune();
  // The pool keeps a block of exactly the text's size, on the heap: not the spare room of a
  // string that was built by appending, not the caller's raw or static data (whose capacity
  // reads 0).
  const QString kept = Text.capacity() == Text.size() ? Text : UnsharedCopy(Text);
  pool.Texts.insert(kept);
  return kept;
}

qsizetype InternedTextCount() {
  TTextPool& pool = Pool();
  const std::lock_guard<std::mutex> guard(pool.Lock);
  return pool.Texts.size();
}

}  // namespace kyx
