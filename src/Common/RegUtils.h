// Installed IDEs and the add-in's registration under an IDE's experts key.
//
// Every function works on the registry of Platform/Windows/Registry.h; key paths are
// relative to the root named. Only RegisterIDEExpert creates keys; a key that does not open
// is an ordinary "not there" answer.
#pragma once

#include "Common/Kyx.DelphiVersions.h"

#include <QString>

namespace kyx {

// The add-in's value name under an IDE's experts key.
inline constexpr QStringView JarnexExpertValueName = u"JarnexExpert";
// The value of a product key that holds the install folder.
inline constexpr QStringView InstallDirValueName = u"InstallDir";

// The product key of this release (JarnexBaseRegistryKey of JarnexVersion); every settings
// store of the add-in hangs below it, under HKEY_CURRENT_USER.
QString KyxProductRegistryKey();

// The "InstallDir" value of RegPath, looked up under HKEY_LOCAL_MACHINE and then under
// HKEY_CURRENT_USER (the first of the two where the key opens), with a trailing path
// delimiter. Empty when neither key opens, the value is missing or empty, or it is not a
// string.
QString GetProductInstallDir(const QString& RegPath);
QString GetJarnexInstallDir(int Version);

// "Software\Embarcadero\BDS\<n>.0" with the IDE's package number.
QString DelphiIDEKey(TDelphiIDEVersion IDEVersion);
// DelphiIDEKey followed by "\Experts".
QString DelphiExpertKey(TDelphiIDEVersion IDEVersion);
// True when the IDE's key exists under HKEY_LOCAL_MACHINE.
bool IsDelphiIDEInstalled(TDelphiIDEVersion IDEVersion);

// When the IDE is installed and FullPath names an existing file, writes ExpertName = FullPath
// under the experts key of HKEY_CURRENT_USER and of HKEY_LOCAL_MACHINE (creating the keys).
// True when at least one of the two writes was made; False, with nothing written, otherwise.
bool RegisterIDEExpert(const QString& ExpertName, const QString& FullPath, TDelphiIDEVersion IDEVersion);
// Deletes the value ExpertName under both experts keys, where they exist.
void UnregisterIDEExpert(const QString& ExpertName, TDelphiIDEVersion IDEVersion);
// True when the value ExpertName under the experts key of HKEY_CURRENT_USER, else of
// HKEY_LOCAL_MACHINE, is not blank. Registry errors count as False.
bool IsIDEExpertInstalled(const QString& ExpertName, TDelphiIDEVersion IDEVersion);

// RegisterIDEExpert with "JarnexExpert" and InstallDir's library for the version.
bool RegisterJarnexExpert(const QString& InstallDir, TDelphiIDEVersion IDEVersion);
void UnregisterJarnexExpert(TDelphiIDEVersion IDEVersion);

}  // namespace kyx
