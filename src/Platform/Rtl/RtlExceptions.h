// Further run-time exception classes: invalid operations, stream and filer errors, missing
// resources and the "cannot happen" error of an incomplete case statement.
#pragma once

#include "Platform/Rtl/SysUtils.h"

namespace kyx {

// An operation that the object does not support in its current state.
KYX_EXCEPTION_CLASS(EInvalidOperation, Exception)

KYX_EXCEPTION_CLASS(EStreamError, Exception)
KYX_EXCEPTION_CLASS(EFilerError, EStreamError)
// Reading beyond the end of data.
KYX_EXCEPTION_CLASS(EReadError, EFilerError)
// A module resource of that name does not exist.
KYX_EXCEPTION_CLASS(EResNotFound, Exception)

// An operation that is invalid for its operands (a malformed expression and the like).
KYX_EXCEPTION_CLASS(EInvalidOpException, Exception)

// A cast of an object to a class it is not.
KYX_EXCEPTION_CLASS(EInvalidCast, Exception)

// An operation or a kind of operand that the object does not support at all.
KYX_EXCEPTION_CLASS(ENotSupportedException, Exception)

// A case statement met a value it does not handle.
KYX_EXCEPTION_CLASS(EProgrammerNotFound, Exception)

}  // namespace kyx
