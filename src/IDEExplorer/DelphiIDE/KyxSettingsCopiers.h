// The first-run settings copier. An installation keeps the product's shared data (templates
// and other data files) in the common data folder and may register class templates for all
// users under HKEY_LOCAL_MACHINE. On the first load for a user the copier copies the common
// folder into the user's data folder, copies the machine-wide template registrations to
// HKEY_CURRENT_USER with their paths redirected to the user's folder, and registers the six
// built-in class templates when the user has no template registrations at all.
//
// It runs once per load of the library, from the library's start-up before anything uses the
// user's data folder or templates key (InitializeKyxSettingsCopiers). Its failures are handed
// to the application's exception handler and never stop the start-up.
#pragma once

#include "Platform/Rtl/Classes.h"

#include <QString>

namespace kyx {

// The folders of a settings version, with a trailing delimiter. Unlike the accessors of
// KvPaths these only compute the name and never create the folder: the copier must see
// whether the user's folder exists before anything creates it.
QString KyxAppDataFolderName(int Version);
QString KyxCommonAppDataFolderName(int Version);
QString KyxLocalAppDataFolderName(int Version);

class TKyxSettingsCopier : public TObject {
public:
  // Runs CheckUserFirstRun, then MakeDefaultSettings; any exception goes to the application's
  // exception handler and is not passed on.
  static void Execute();

  // Copies the machine-wide template registrations (unless the user has a templates key) and
  // the common data folder (unless the user's folder exists). Always True.
  bool CheckUserFirstRun();
  // Copies Source with everything in it to Target, only when Target does not exist and Source
  // does. A failure is reported through the application's exception handler; what was copied
  // stays.
  void CopyDirectory(const QString& Source, const QString& Target);
  // Registers the built-in class templates when the user has no templates key.
  void MakeDefaultSettings();
};

// Unit start-up: runs the copier once. Finalisation has nothing left to release.
void InitializeKyxSettingsCopiers();
void FinalizeKyxSettingsCopiers();

}  // namespace kyx
