// What the add-in library's main block registers: the option pages of the options dialog, the
// message server, and the trace categories of the debug log.
#pragma once

#include "Options/Kyx.Options.Frame.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace kyx {

// One option page of the add-in, in the options dialog's order. A page that is not built yet
// has no class: it names what brings it, and is not registered.
struct TKyxOptionPage {
  const char* ClassName;
  TOptionsFrameClass (*Class)();
  const char* PendingIn;
  bool Pending() const { return Class == nullptr; }
};

// The 25 option pages, in the order they are registered.
const std::vector<TKyxOptionPage>& KyxOptionPages();

// The trace category each area passes to the debug log, by the global that holds it.
struct TKyxTraceCategory {
  const char* Global;
  std::uint32_t Value;
};
// The categories the main block assigns, the mask DebugLogCategories last: with the mask 12 only
// the wizard's (4) and the command data module's (8) start-up lines reach the log.
const std::vector<TKyxTraceCategory>& KyxTraceCategories();

class TKyxInitialize {
public:
  // Initialize, then the message server (a TKyxD7MessageServer becomes KyxMessageServer()),
  // then the trace categories.
  static void Execute();
  // Registers every option page that exists with the options registry, in order.
  static void Initialize();
  // Assigns the trace categories to their globals.
  static void SetTraceCategories();
};

}  // namespace kyx
