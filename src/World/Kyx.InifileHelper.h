// Sizes kept in ini objects as fractions of a total (splitter and panel sizes), so that they
// follow the size of their container. The operations of the ini file helper, for every ini
// object of the system (files and the registry view).
#pragma once

#include "Platform/Rtl/IniFiles.h"

namespace kyx {

// With Total 0, writes Value as an integer. Otherwise writes Value as hundredths of a
// percent of Total: Value * 10000 (32-bit; EIntOverflow beyond) divided by Total, rounded to
// the nearest integer, ties to even.
void WritePercent(TCustomIniFile& Ini, const QString& Section, const QString& Ident, int Total, int Value);
// With Total 0, the stored integer (Default when missing or no integer). Otherwise the
// default is converted as WritePercent would store it, the stored value v is read with it,
// and the result is Total * v (32-bit; EIntOverflow beyond) divided by 10000, rounded, ties
// to even (ERangeError when it does not fit in 32 bits).
int ReadPercent(TCustomIniFile& Ini, const QString& Section, const QString& Ident, int Total, int Default);

}  // namespace kyx
