// Errors of integer arithmetic: a result that overflows its type, a value outside the range
// of its target.
#pragma once

#include "Platform/Rtl/SysUtils.h"

namespace kyx {

KYX_EXCEPTION_CLASS(EIntError, Exception)
// "Integer overflow"
KYX_EXCEPTION_CLASS(EIntOverflow, EIntError)
// "Range check error"
KYX_EXCEPTION_CLASS(ERangeError, EIntError)

}  // namespace kyx
