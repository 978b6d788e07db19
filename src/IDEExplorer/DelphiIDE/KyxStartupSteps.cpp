/*
 * Holds one sequence name and step number in globals and throws when a caller announces exactly
 * that pair, so nothing happens until a test arms it.
 */
#include "IDEExplorer/DelphiIDE/KyxStartupSteps.h"

#include "World/Kyx.Exceptions.h"

namespace kyx {

namespace {
QString FailingSequence;
int FailingStep = 0;
}  // namespace

void StartupStep(const char* Sequence, int Step) {
  if (FailingStep == 0 || Step != FailingStep || FailingSequence != QLatin1String(Sequence)) return;
  throw EKvToolsException(QStringLiteral("Start-up step %1 of %2 failed").arg(Step).arg(QLatin1String(Sequence)));
}

void SetFailingStartupStep(const QString& Sequence, int Step) {
  FailingSequence = Sequence;
  // An empty name forces step 0, which StartupStep reads as disarmed.
  FailingStep = Sequence.isEmpty() ? 0 : Step;
}

void ClearFailingStartupStep() { SetFailingStartupStep(QString(), 0); }

}  // namespace kyx
