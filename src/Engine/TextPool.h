// Shared texts of the code model. Names and type texts repeat across the items of every tree
// (Integer, string, Sender, Result, TObject, the same parameter list on a hundred methods) and
// each item used to hold its own copy. The pool keeps each distinct text once:
//   - TPooledText is a field of one pointer that holds a pooled text; items keep their names
//     and type texts in it and hand them out as const QString&.
//   - InternText gives back an ordinary QString that shares its data with the pooled text of
//     the same content. Callers that change one get their own copy as with any QString.
//
// One pool serves the process; it is safe to use from any thread (the module cache's worker
// parses while the main thread edits). Texts that nobody but the pool holds any more are let go
// whenever the pool has doubled since it last looked, so the pool stays in proportion to the
// texts in use. A pooled text outlives the pool while a field still holds it, so trees freed
// after the pool (late at exit) still free cleanly.
#pragma once

#include <QString>

#include <functional>

namespace kyx {

// Text with its data shared through the pool; an empty Text is given back as it is.
QString InternText(const QString& Text);

// The number of distinct texts the pool holds (for benches and tests).
qsizetype InternedTextCount();

// What the pool itself takes, for benches: its texts, their nodes' bytes (each node lies in its
// text's heap block, behind the characters) and its table's bytes. EachText, when given, sees every pooled text; it runs
// under the pool's lock and must not use the pool.
struct TTextPoolUse {
  qsizetype Texts = 0;
  qsizetype NodeBytes = 0;
  qsizetype TableBytes = 0;
};
TTextPoolUse TextPoolUse(const std::function<void(const QString&)>& EachText = {});

// A text held through the pool in one pointer. A null text and an empty one stay apart, as
// they do in a QString.
class TPooledText {
public:
  TPooledText() noexcept = default;
  explicit TPooledText(const QString& Text) : FNode(Acquire(Text)) {}
  TPooledText(const TPooledText& Source) noexcept : FNode(Source.FNode) { AddRef(FNode); }
  TPooledText(TPooledText&& Source) noexcept : FNode(Source.FNode) { Source.FNode = nullptr; }
  TPooledText& operator=(const TPooledText& Source) noexcept {
    TNode* node = Source.FNode;
    AddRef(node);
    Release(FNode);
    FNode = node;
    return *this;
  }
  TPooledText& operator=(TPooledText&& Source) noexcept {
    if (this != &Source) {
      Release(FNode);
      FNode = Source.FNode;
      Source.FNode = nullptr;
    }
    return *this;
  }
  TPooledText& operator=(const QString& Text) {
    TNode* node = Acquire(Text);
    Release(FNode);
    FNode = node;
    return *this;
  }
  ~TPooledText() { Release(FNode); }

  const QString& Text() const noexcept;
  operator const QString&() const noexcept { return Text(); }
  bool isEmpty() const noexcept { return Text().isEmpty(); }
  qsizetype size() const noexcept { return Text().size(); }

  struct TNode;

private:
  static TNode* Acquire(const QString& Text);
  static void AddRef(TNode* Node) noexcept;
  static void Release(TNode* Node) noexcept;

  TNode* FNode = nullptr;  // nullptr: the null text
};

}  // namespace kyx
