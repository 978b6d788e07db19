// Where the product keeps its data: the per-user roaming folder, the local folder and the
// common folder of a product and settings version, and the shared folder for templates and
// shared settings files. Each product folder is created on first use.
//
// On this platform (see FileUtil.h for the base folders):
//   roaming  KvProductAppDataPath      $XDG_DATA_HOME/Torvel Software/Kyx Quillion/15.0/
//   local    KvProductLocalAppDataPath $XDG_STATE_HOME/Torvel Software/Kyx Quillion/15.0/
//   common   KyxCommonAppDataPath(15)  the local folder's twin (the same base as local)
//   shared   GetCorvaneSharedDir(15)   the roaming folder
// A folder that cannot be created is reported once per run through the message bus
// (TErrorDialogMessage); the caller receives the name anyway and fails later on its own file
// operations.
#pragma once

#include "Platform/Windows/Registry.h"

#include <QString>

namespace kyx {

// "CorvaneTools" below settings version 13, else "Torvel Software".
QString GetKyxCompany(int Version);
// "Quillion" below settings version 13, else "Kyx Quillion".
QString GetKyxProduct(int Version);

// "<base>/<company>/<Product>/<Version>.0/", created when missing. ProductAppDataPath lies in
// the roaming folder, the other two in the local folder.
QString ProductAppDataPath(const QString& Product, int Version);
QString ProductLocalAppDataPath(const QString& Product, int Version);
QString ProductCommonAppDataPath(const QString& Product, int Version);

// The product folders of GetKyxProduct(Version).
QString KyxAppDataPath(int Version);
QString KyxCommonAppDataPath(int Version);

// The roaming and the local folder of "Kyx Quillion" 15.
QString KvProductAppDataPath();
QString KvProductLocalAppDataPath();

// The string value "RootDir" of the version's shared registry key under RootKey; empty when
// the key or the value is missing or the registry fails.
QString ReadSharedDir(TRegRootKey RootKey, int Version);

// The shared data folder of a settings version, with a trailing delimiter: from version 15
// on the roaming folder of version 15; before that the folder registered for the version
// (unless it lies in the program-files folder), else the version's default folder.
QString GetCorvaneSharedDir(int Version);
// The shared folder followed by "Templates" (no trailing delimiter); empty when the shared
// folder is empty.
QString GetCorvaneTemplatesDir(int Version);

// Gives a user a default data file: when FileName (a file in KyxAppDataPath(15)) does not
// exist and a file of the same name exists in KyxCommonAppDataPath(15), that file is copied
// to FileName. A file the user already has is never replaced.
void CopyFileFromGlobal(const QString& FileName);

// Unit start-up and shutdown: the list of folders already checked in this run. Calling the
// start-up again starts a new list (every folder is checked again).
void InitializeKvPaths();
void FinalizeKvPaths();

}  // namespace kyx
