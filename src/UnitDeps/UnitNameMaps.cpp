/*
 * Makes the hash of unit names that ignores case, and lets a hash be carried on over further text
 * without joining strings.
 */
#include "UnitDeps/UnitNameMaps.h"

#include <QChar>

namespace kyx {

size_t UnitNameHash(QStringView Name) noexcept {
  // FNV-1a over the folded code points.
  return UnitNameHashMore(14695981039346656037ull, Name);
}

size_t UnitNameHashMore(size_t Hash, QStringView More) noexcept {
  size_t hash = Hash;
  const qsizetype size = More.size();
  for (qsizetype i = 0; i < size; ++i) {
    char32_t c = More[i].unicode();
    if (c < 0x80) {
      if (c >= u'A' && c <= u'Z') c += 32;
    } else {
      // A surrogate pair is folded as one code point, and ++i steps over its second half.
      if (QChar::isHighSurrogate(c) && i + 1 < size && More[i + 1].isLowSurrogate())
        c = QChar::surrogateToUcs4(static_cast<char16_t>(c), More[++i].unicode());
      c = QChar::toCaseFolded(c);
    }
    hash = (hash ^ c) * 1099511628211ull;
  }
  return hash;
}

}  // namespace kyx
