// Test helper: stands in for the shell-open service while it lives, records every target and
// answers the code it is given (success unless told otherwise).
#pragma once

#include "Platform/Windows/ShellApi.h"

#include <QStringList>

namespace kyx::test {

class TShellOpenRecorder {
public:
  explicit TShellOpenRecorder(int Answer = SE_OK) : FAnswer(Answer) {
    FPrevious = SetShellOpenProc([this](const QString& Target) {
      FTargets.append(Target);
      return FAnswer;
    });
  }
  ~TShellOpenRecorder() { SetShellOpenProc(std::move(FPrevious)); }
  TShellOpenRecorder(const TShellOpenRecorder&) = delete;
  TShellOpenRecorder& operator=(const TShellOpenRecorder&) = delete;

  const QStringList& Targets() const { return FTargets; }
  void SetAnswer(int Value) { FAnswer = Value; }

private:
  int FAnswer;
  QStringList FTargets;
  TShellOpenProc FPrevious;
};

}  // namespace kyx::test
