// The system's own exception classes.
#pragma once

#include "Platform/Rtl/SysUtils.h"

namespace kyx {

// Root of the system's user-level errors; the caller shows the message.
KYX_EXCEPTION_CLASS(EKvToolsException, Exception)
KYX_EXCEPTION_CLASS(EKyxException, EKvToolsException)
// Raised by editing commands when the cursor or selection offers nothing to work on.
KYX_EXCEPTION_CLASS(EKyxNothingSelectedOrFound, EKyxException)

// A text file's encoding cannot be read. An empty message becomes "Unsupported text encoding".
class EUnsupportedTextEncoding : public Exception {
public:
  explicit EUnsupportedTextEncoding(const QString& Msg = {});
  const char* ClassName() const noexcept override { return "EUnsupportedTextEncoding"; }
};

// Raises EKvToolsException "NotImplemented:" followed directly by Msg.
[[noreturn]] void NotImplemented(const QString& Msg);
// Raises EKvToolsException with Msg: a command refuses, and its caller shows why.
[[noreturn]] void Refuse(const QString& Msg);

}  // namespace kyx
