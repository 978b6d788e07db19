// The message of the exception an action raises, for tests that compare error texts.
#pragma once

#include <QString>
#include <functional>

namespace kyx::test {

// The message of the exception of class E that Action raises; "<nothing raised>" when none.
template <typename E>
QString MessageOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const E& Error) {
    return Error.Message();
  }
  return QStringLiteral("<nothing raised>");
}

}  // namespace kyx::test
