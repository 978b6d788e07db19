/*
 * Cuts an entity path at each "::" into a string list that Count and Path then read by index.
 */
#include "World/PathSplitters.h"

namespace kyx {

TEntityPathSplitter::TEntityPathSplitter(const QString& EntityPath) : FPath(std::make_unique<TStringList>()) {
  SplitPath(EntityPath);
}

TEntityPathSplitter::~TEntityPathSplitter() = default;

void TEntityPathSplitter::SplitPath(const QString& Value) {
  static constexpr QStringView Separator = u"::";
  FPath->Clear();
  qsizetype start = 0;
  for (;;) {
    const qsizetype at = Value.indexOf(Separator, start);
    if (at < 0) break;
    FPath->Add(Value.mid(start, at - start));
    start = at + Separator.size();
  }
  // "A::::B" gives "A", "" and "B"; after "A::" start equals the size, so nothing more is added.
  if (start < Value.size()) FPath->Add(Value.mid(start));
}

int TEntityPathSplitter::Count() const {
  return FPath->Count();
}

QString TEntityPathSplitter::Path(int Index) const {
  return FPath->Get(Index);
}

}  // namespace kyx
