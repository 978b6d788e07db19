// Helpers of the control tests: the IDE style while a scope lives, and the exceptions that
// reach the application's handler.
#pragma once

#include "Common/Kyx.StyleSupport.h"
#include "Platform/Vcl/Themes.h"
#include "World/AppExceptions.h"

#include <QPalette>
#include <QStringList>

namespace kyx::test {

// Makes the IDE style the current one while it lives.
class TIDEStyleScope {
public:
  TIDEStyleScope() : FPrevious(TKyxStyle::GetCurrentStyle()) { TKyxStyle::SetCurrentStyle(IDEStyleServices()); }
  ~TIDEStyleScope() { TKyxStyle::SetCurrentStyle(FPrevious); }
  TIDEStyleScope(const TIDEStyleScope&) = delete;
  TIDEStyleScope& operator=(const TIDEStyleScope&) = delete;
  // The palette widgets get under the IDE style.
  QPalette Palette() const { return IDEStyleServices()->Palette(); }

private:
  const TCustomStyleServices* FPrevious;
};

// Collects the messages of what reaches the application's exception handler while it lives.
class TExceptionCatcher {
public:
  TExceptionCatcher() {
    FBefore = SetApplicationExceptionHandler([this](const std::exception& E) { Messages << ExceptionMessage(E); });
  }
  ~TExceptionCatcher() { SetApplicationExceptionHandler(FBefore); }
  TExceptionCatcher(const TExceptionCatcher&) = delete;
  TExceptionCatcher& operator=(const TExceptionCatcher&) = delete;
  QStringList Messages;

private:
  TExceptionEvent FBefore;
};

}  // namespace kyx::test
