/*
 * Builds the registry paths of the product and of each IDE from a version, and reads, writes or
 * deletes values under them. The expert functions share DelphiExpertKey, so that registering,
 * checking and unregistering meet at the same place, and they visit HKEY_CURRENT_USER before
 * HKEY_LOCAL_MACHINE. The install folder lookup goes the other way round.
 */
#include "Common/RegUtils.h"

#include "Common/KvEngineDefs.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/Registry.h"

namespace kyx {

QString KyxProductRegistryKey() { return JarnexBaseRegistryKey(JarnexVersion); }

QString GetProductInstallDir(const QString& RegPath) {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  // The fallback depends on the key alone: a machine key that opens without the value ends the
  // search with an empty result.
  if (!reg.OpenKeyReadOnly(RegPath)) {
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(RegPath)) return {};
  }
  QString dir;
  try {
    dir = reg.ReadString(InstallDirValueName.toString());
  } catch (const ERegistryException&) {
    return {};  // a value of another kind
  }
  // A missing or empty value names no folder (and certainly not the file system's root).
  if (dir.isEmpty()) return {};
  return IncludeTrailingPathDelimiter(dir);
}

QString GetJarnexInstallDir(int Version) { return GetProductInstallDir(JarnexBaseRegistryKey(Version)); }

QString DelphiIDEKey(TDelphiIDEVersion IDEVersion) {
  // Package number 22 gives "Software\Embarcadero\BDS\22.0".
  return Format(u"Software\\Embarcadero\\BDS\\%d.0", {DelphiIDEVersionNumber(IDEVersion)});
}

QString DelphiExpertKey(TDelphiIDEVersion IDEVersion) { return DelphiIDEKey(IDEVersion) + QStringLiteral("\\Experts"); }

bool IsDelphiIDEInstalled(TDelphiIDEVersion IDEVersion) {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  return reg.OpenKeyReadOnly(DelphiIDEKey(IDEVersion));
}

bool RegisterIDEExpert(const QString& ExpertName, const QString& FullPath, TDelphiIDEVersion IDEVersion) {
  // Both checks come before the first OpenKey, which would otherwise create an experts key for an
  // IDE that is not there.
  if (!IsDelphiIDEInstalled(IDEVersion) || !FileExists(FullPath)) return false;
  const QString key = DelphiExpertKey(IDEVersion);
  bool written = false;
  for (TRegRootKey root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    TRegistry reg;
    reg.SetRootKey(root);
    // A root that does not open is skipped, so an account without write access to
    // HKEY_LOCAL_MACHINE can still register for itself.
    if (reg.OpenKey(key, true)) {
      reg.WriteString(ExpertName, FullPath);
      reg.CloseKey();
      written = true;
    }
  }
  return written;
}

void UnregisterIDEExpert(const QString& ExpertName, TDelphiIDEVersion IDEVersion) {
  const QString key = DelphiExpertKey(IDEVersion);
  for (TRegRootKey root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    TRegistry reg;
    reg.SetRootKey(root);
    // Opened without creating: removing a value must not leave a new empty key behind.
    if (reg.OpenKey(key, false)) reg.DeleteValue(ExpertName);
  }
}

bool IsIDEExpertInstalled(const QString& ExpertName, TDelphiIDEVersion IDEVersion) {
  const QString key = DelphiExpertKey(IDEVersion);
  for (TRegRootKey root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    // The try block sits inside the loop, so an error under the first root still lets the second
    // be looked at.
    try {
      TRegistry reg;
      reg.SetRootKey(root);
      if (reg.OpenKeyReadOnly(key) && !Trim(reg.ReadString(ExpertName)).isEmpty()) return true;
    } catch (const ERegistryException&) {
      // counts as not installed under this root
    }
  }
  return false;
}

bool RegisterJarnexExpert(const QString& InstallDir, TDelphiIDEVersion IDEVersion) {
  return RegisterIDEExpert(JarnexExpertValueName.toString(),
                           IncludeTrailingPathDelimiter(InstallDir) + JarnexIDEExpertName(IDEVersion), IDEVersion);
}

void UnregisterJarnexExpert(TDelphiIDEVersion IDEVersion) {
  UnregisterIDEExpert(JarnexExpertValueName.toString(), IDEVersion);
}

}  // namespace kyx
