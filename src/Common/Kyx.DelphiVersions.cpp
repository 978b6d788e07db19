/*
 * Turns an IDE version into its number and names: the number comes from the ordinal, the short
 * name and library name are formatted from that number, and the display name is looked up.
 */
#include "Common/Kyx.DelphiVersions.h"

#include "Platform/Rtl/SysUtils.h"

#include <QStringView>
#include <iterator>

namespace kyx {

namespace {

constexpr QStringView IDENames[] = {u"Delphi 10 Seattle",  u"Delphi 10.1 Berlin",   u"Delphi 10.2 Tokyo",
                                    u"Delphi 10.3 Rio",    u"Delphi 10.4 Sydney",   u"Delphi 11 Alexandria",
                                    u"Delphi 12 Athens"};
// The table is indexed by ordinal, so a new version needs its name at the matching place; this
// catches a differing count, not a wrong order.
static_assert(std::size(IDENames) == HighBDSIDE + 1);

void CheckVersion(TDelphiIDEVersion IDEVersion) {
  KYX_ASSERT(IDEVersion <= HighBDSIDE, "Unknown IDE version");
}

}  // namespace

int DelphiIDEVersionNumber(TDelphiIDEVersion IDEVersion) {
  CheckVersion(IDEVersion);
  // ideBDS23 has ordinal 6, so 6 + 17 gives 23.
  return int(IDEVersion) + 17;
}

QString DelphiIDEName(TDelphiIDEVersion IDEVersion) {
  CheckVersion(IDEVersion);
  return IDENames[IDEVersion].toString();
}

QString DelphiIDEShortName(TDelphiIDEVersion IDEVersion) {
  return Format(u"BDS %d", {DelphiIDEVersionNumber(IDEVersion)});
}

QString JarnexIDEExpertName(TDelphiIDEVersion IDEVersion) {
  return Format(u"Kyx_BDS%d.so", {DelphiIDEVersionNumber(IDEVersion)});
}

std::optional<TDelphiIDEVersion> LocalIDEVersion;

void SetLocalDelphiIDEVersion(TDelphiIDEVersion IDEVersion) { LocalIDEVersion = IDEVersion; }

TDelphiIDEVersion LocalDelphiIDEVersion() { return LocalIDEVersion.value_or(HighBDSIDE); }

}  // namespace kyx
