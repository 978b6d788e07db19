/*
 * Stores a size as its share of a total and turns it back into a size for the total in force when
 * reading. For example, 200 of 300 is stored as 6667, which reads back as 200 for a total of 300
 * and as 400 for 600.
 */
#include "World/Kyx.InifileHelper.h"

#include "Platform/Rtl/IntErrors.h"

#include <cmath>
#include <limits>

namespace kyx {

namespace {

int CheckedMul(int A, int B) {
  int r;
  // The factor 10000 limits sizes to 214748; 214749 already overflows.
  if (__builtin_mul_overflow(A, B, &r)) throw EIntOverflow(QStringLiteral("Integer overflow"));
  return r;
}

// Rounds to the nearest integer, ties to even.
int RoundEven(double Value) {
  const double r = std::nearbyint(Value);
  // The negated test also rejects NaN, for which both comparisons are false.
  if (!(r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max()))
    throw ERangeError(QStringLiteral("Range check error"));
  return static_cast<int>(r);
}

int ToPercent(int Total, int Value) { return RoundEven(CheckedMul(Value, 10000) / static_cast<double>(Total)); }

}  // namespace

void WritePercent(TCustomIniFile& Ini, const QString& Section, const QString& Ident, int Total, int Value) {
  if (Total == 0) {
    Ini.WriteInteger(Section, Ident, Value);
    return;
  }
  Ini.WriteInteger(Section, Ident, ToPercent(Total, Value));
}

int ReadPercent(TCustomIniFile& Ini, const QString& Section, const QString& Ident, int Total, int Default) {
  if (Total == 0) return Ini.ReadInteger(Section, Ident, Default);
  const int stored = Ini.ReadInteger(Section, Ident, ToPercent(Total, Default));
  return RoundEven(CheckedMul(Total, stored) / 10000.0);
}

}  // namespace kyx
