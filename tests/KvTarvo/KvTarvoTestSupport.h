// Support shared by the viewer's window tests.
#pragma once

#include "World/AppExceptions.h"

#include <QStringList>

namespace kyx::test {

// The messages of the exceptions the application's handler gets while it lives.
class TExceptionRecorder {
public:
  TExceptionRecorder() {
    FPrevious = SetApplicationExceptionHandler([this](const std::exception& E) { Messages << ExceptionMessage(E); });
  }
  ~TExceptionRecorder() { SetApplicationExceptionHandler(FPrevious); }
  TExceptionRecorder(const TExceptionRecorder&) = delete;
  TExceptionRecorder& operator=(const TExceptionRecorder&) = delete;
  QStringList Messages;

private:
  TExceptionEvent FPrevious;
};

}  // namespace kyx::test
