// Numbered start-up steps of the add-in's long-lived objects, and a test hook that makes one
// of them fail. Each sequence (the expert's construction, the command data module's start-up,
// the library's own start-up) calls StartupStep before the step it numbers; a test names the
// sequence and the step that must raise, and checks that the whole start-up rolls back.
#pragma once

#include <QString>

namespace kyx {

// Sequence names used by the add-in.
inline constexpr const char* ExpertStartupSequence = "TJarnexExpert.Create";
inline constexpr const char* DataModuleStartupSequence = "TJarnexDataModule.DataModuleCreate";
inline constexpr const char* LibraryStartupSequence = "Kyx library start-up";

// Raises EKvToolsException "Start-up step <Step> of <Sequence> failed" when a test asked that
// step to fail; otherwise does nothing.
void StartupStep(const char* Sequence, int Step);

// Test hook: the step of Sequence that must raise (0 or an empty sequence: none). Main thread.
void SetFailingStartupStep(const QString& Sequence, int Step);
void ClearFailingStartupStep();

}  // namespace kyx
