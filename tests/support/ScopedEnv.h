// An environment variable set (or, with no value, removed) for one scope, and put back as it
// was when the scope ends.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace kyx::test {

class ScopedEnv {
public:
  ScopedEnv(const char* Name, std::optional<QByteArray> Value) : FName(Name) {
    if (qEnvironmentVariableIsSet(Name)) FOld = qgetenv(Name);
    if (Value)
      qputenv(Name, *Value);
    else
      qunsetenv(Name);
  }
  ~ScopedEnv() {
    if (FOld)
      qputenv(FName, *FOld);
    else
      qunsetenv(FName);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* FName;
  std::optional<QByteArray> FOld;
};

}  // namespace kyx::test
