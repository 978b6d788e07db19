/*
 * Holds the program's table of start-up and shut-down steps and the application object that runs
 * it. The constructor starts the units, then makes the images and the main window; the destructor
 * undoes this in the opposite order. A null entry in the table stands for a unit with nothing to
 * do on that side.
 */
#include "Depgraf.Startup.h"

#include "Controls/FormEx.h"
#include "Controls/FormsDialogs.h"
#include "Controls/Txtdsfrm.h"
#include "Depgraf.Form.h"
#include "Depgraf.Images.DM.h"
#include "Depgraf.Options.Form.h"
#include "Engine/Kyx.PascalPreprocessors.h"
#include "Platform/Vcl/Clipbrd.h"
#include "Platform/Vcl/ThemeImages.h"
#include "Platform/Vcl/Themes.h"
#include "World/FormStates.h"
#include "World/Kyx.HistoryManager.h"
#include "World/QtClipbrd.h"
#include "World/Timers.h"
#include "World/VersRes.h"

#include <QString>

namespace kyx {

const std::vector<TStartupUnit>& DepgrafStartupUnits() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for the callers.
  static const std::vector<TStartupUnit> Units = {
      {"VersRes",
       [] {
         InstallProgramVersionRecord(QString::fromUtf16(SDepgrafDescription), QString::fromUtf16(SDepgrafProduct),
                                     QString::fromUtf16(SDepgrafCopyright), 15, 1);
       },
       [] {
         FinalizeVersionResource();
         SetVersionInfoSource({});
       }},
      // New project contexts start with the compiler version this program is built for.
      {"Compiler version", [] { SetBuildCompilerVersion(dcmpDelphi10_4Win32); }, nullptr},
      {"FormStates", nullptr, &FinalizeFormStateStore},
      {"Kyx.HistoryManager", nullptr, &FinalizeHistoryManager},
      {"Timers", &InitializeTimers, &FinalizeTimers},
      {"FormEx", nullptr, &FinalizeFormEx},
      {"FormsDialogs", &InitializeFormsDialogs, &FinalizeFormsDialogs},
      {"Txtdsfrm", &InitTextOutput, &FinalizeTextOutput},
      {"QtClipbrd", &InstallQtClipboard, [] { SetClipboardService(nullptr); }},
      {"Depgraf.Options.Form", &TUnitDependencyOptionsForm::Register,
       [] { TDependencyOptionsForm::RegisterFormClass(nullptr); }},
  };
  return Units;
}

TDepgrafApplication::TDepgrafApplication() {
  FUnits.StartUp();
  // A window that cannot be made leaves nothing started behind.
  try {
    TThemeImages::Install();
    // Grey hints (placeholders, an empty list's note) that can be read.
    MakeApplicationHintTextReadable();
    FImages = std::make_unique<TDepgrafImagesDM>();
    FMainForm = std::make_unique<TDepgrafForm>();
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the undoing is
    // repeated here. FMainForm is still empty, as making it is the last step that can fail.
    FImages.reset();
    FUnits.ShutDown();
    throw;
  }
}

TDepgrafApplication::~TDepgrafApplication() {
  // The resets are explicit because members are destroyed only after this body, which would be
  // after ShutDown.
  FMainForm.reset();
  FImages.reset();
  FUnits.ShutDown();
}

}  // namespace kyx
