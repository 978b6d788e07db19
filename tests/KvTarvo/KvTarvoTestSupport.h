// Support shared by the viewer's window tests.
#pragma once

#include "Engine/CodeItems.h"
#include "support/TempDir.h"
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

// A file of the viewer's test data (tests/data/diff).
inline QString DiffFixture(const QString& Name) { return TestDataDir() + QStringLiteral("/diff/") + Name; }

// The first item below Item (depth first, Item included) of that name, whatever its kind.
inline TCodeItem* FindNamed(TCodeItem* Item, const QString& Name) {
  if (!Item) return nullptr;
  if (Item->Name() == Name) return Item;
  for (int i = 0; i < Item->ChildCount(); ++i)
    if (TCodeItem* found = FindNamed(Item->Children(i), Name)) return found;
  return nullptr;
}

}  // namespace kyx::test
