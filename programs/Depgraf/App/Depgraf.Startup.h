// The start-up of the Depgraf program: the units it starts before its window exists, the images
// and the window itself.
#pragma once

#include "World/StartupUnits.h"

#include <memory>
#include <vector>

namespace kyx {

class TDepgrafForm;
class TDepgrafImagesDM;

// The program's units in start-up order: the version record, the compiler version new
// projects start with, the stores made on first use, the timer pool, the forms' key filter (made
// by the first form), the GUI answers to the message bus, the report streams' destination
// dialog, the system clipboard and the options dialog class.
const std::vector<TStartupUnit>& DepgrafStartupUnits();

class TDepgrafApplication {
public:
  // After the application object exists: the units started, then the images and the main
  // window.
  TDepgrafApplication();
  // Frees the window and the images, then shuts the units down in reverse order.
  ~TDepgrafApplication();
  TDepgrafApplication(const TDepgrafApplication&) = delete;
  TDepgrafApplication& operator=(const TDepgrafApplication&) = delete;

  TDepgrafForm* MainForm() const { return FMainForm.get(); }

private:
  TStartupSequence FUnits{DepgrafStartupUnits()};
  std::unique_ptr<TDepgrafImagesDM> FImages;
  std::unique_ptr<TDepgrafForm> FMainForm;
};

// The product texts of the program's version record.
inline constexpr char16_t SDepgrafDescription[] = u"Kyx Unit Dependency Analyzer";
inline constexpr char16_t SDepgrafProduct[] = u"Kyx Quillion";
inline constexpr char16_t SDepgrafCopyright[] = u"Copyright (c) Torvel Software. All rights reserved.";

}  // namespace kyx
