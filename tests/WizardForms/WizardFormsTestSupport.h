// Support of the wizards' dialog tests: the messages of refused closes, caught where the
// application's exception handler would show them.
#pragma once

#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"

#include <QStringList>
#include <exception>

namespace kyx::test {

// While it lives, the application's exception handler records the messages of the exceptions
// handed to it.
class TCapturedErrors {
public:
  TCapturedErrors() {
    FPrevious = SetApplicationExceptionHandler([this](const std::exception& E) {
      const auto* e = dynamic_cast<const Exception*>(&E);
      Messages.append(e ? e->Message() : QString::fromUtf8(E.what()));
    });
  }
  ~TCapturedErrors() { SetApplicationExceptionHandler(FPrevious); }
  TCapturedErrors(const TCapturedErrors&) = delete;
  TCapturedErrors& operator=(const TCapturedErrors&) = delete;

  // The messages so far, and none after.
  QStringList Take() {
    QStringList result = Messages;
    Messages.clear();
    return result;
  }
  QStringList Messages;

private:
  TExceptionEvent FPrevious;
};

}  // namespace kyx::test
