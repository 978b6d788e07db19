#include "Depgraf.Startup.h"

#include "Controls/FormsDialogs.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "Controls/Txtdsfrm.h"
#include "Depgraf.Form.h"
#include "Depgraf.Options.Form.h"
#include "Engine/Kyx.PascalPreprocessors.h"
#include "Platform/Vcl/Clipbrd.h"
#include "World/QtClipbrd.h"
#include "World/VersRes.h"

namespace kyx {

TDepgrafApplication::TDepgrafApplication() {
  InstallProgramVersionRecord(QString::fromUtf16(SDepgrafDescription), QString::fromUtf16(SDepgrafProduct),
                              QString::fromUtf16(SDepgrafCopyright), 15, 1);
  // New project contexts start with the compiler version this program is built for.
  SetBuildCompilerVersion(dcmpDelphi10_4Win32);
  FImages = std::make_unique<TJarnexImagesDM>();
  InitializeFormsDialogs();
  InitTextOutput();
  InstallQtClipboard();
  TUnitDependencyOptionsForm::Register();
  FMainForm = std::make_unique<TDepgrafForm>();
}

TDepgrafApplication::~TDepgrafApplication() {
  FMainForm.reset();
  TDependencyOptionsForm::RegisterFormClass(nullptr);
  SetClipboardService(nullptr);
  FinalizeFormsDialogs();
  FImages.reset();
  FinalizeVersionResource();
  SetVersionInfoSource({});
}

}  // namespace kyx
