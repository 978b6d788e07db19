/*
 * Lists the .NET Framework versions installed on the machine by reading the framework root from
 * the registry and parsing the names of its subfolders. This happens once, in the constructor, and
 * the result is kept in a shared instance that is built on first use. Queries then pick the
 * highest version of a major number or join the root with a version's folder.
 */
#include "IDEExplorer/AssemblyImport/DotNetVersions.h"

#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/Registry.h"

#include <QDir>
#include <QFileInfo>

namespace kyx {

namespace {

const QString FrameworkKey = QStringLiteral("Software\\Microsoft\\.NETFramework");

std::unique_ptr<TDotNetFrameworkVersions>& VersionsInstance() {
  static std::unique_ptr<TDotNetFrameworkVersions> Instance;
  return Instance;
}

QString ReadInstallRoot() {
  // A registry error gives the same empty root as a missing key, and Initialize then leaves the
  // list empty.
  try {
    TRegistry Reg;
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!Reg.OpenKeyReadOnly(FrameworkKey))
      return {};
    const QString Root = Reg.ReadString(QStringLiteral("InstallRoot"));
    return Root.isEmpty() ? QString() : IncludeTrailingPathDelimiter(Root);
  } catch (const Exception&) {
    return {};
  }
}

}  // namespace

TDotNetVersion::TDotNetVersion(int AMajor, int AMinor, int ABuild, QString ADirectory)
    : FBuild(ABuild), FDirectory(std::move(ADirectory)), FMajor(AMajor), FMinor(AMinor) {}

bool TDotNetVersion::Valid() const { return FMajor > 0 && FMinor >= 0 && FBuild > 0 && !FDirectory.isEmpty(); }

int TDotNetVersion::Compare(const TDotNetVersion& A, const TDotNetVersion& B) {
  if (A.FMajor != B.FMajor)
    return A.FMajor < B.FMajor ? -1 : 1;
  if (A.FMinor != B.FMinor)
    return A.FMinor < B.FMinor ? -1 : 1;
  if (A.FBuild != B.FBuild)
    return A.FBuild < B.FBuild ? -1 : 1;
  return 0;
}

TDotNetFrameworkVersions::TDotNetFrameworkVersions() { Initialize(); }

TDotNetFrameworkVersions::~TDotNetFrameworkVersions() = default;

void TDotNetFrameworkVersions::Initialize() {
  FRootPath = ReadInstallRoot();
  if (FRootPath.isEmpty())
    return;
  const QFileInfoList Entries =
      QDir(FRootPath).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& Entry : Entries) {
    const QString Name = Entry.fileName();
    if (!Name.startsWith(u'v'))
      continue;
    // At most three parts: a fourth dot stays in the build part, which then is no number.
    QStringList Parts = Name.mid(1).split(u'.');
    // For v1.0.3705.1 the build part becomes 3705.1, which StrToIntDef turns into -1, so Valid
    // rejects the folder. A name with fewer parts, such as v3.5, is skipped below.
    while (Parts.size() > 3)
      Parts[2] += u'.' + Parts.takeAt(3);
    if (Parts.size() != 3)
      continue;
    auto Version = std::make_unique<TDotNetVersion>(StrToIntDef(Parts[0], -1), StrToIntDef(Parts[1], -1),
                                                    StrToIntDef(Parts[2], -1), Name);
    if (Version->Valid())
      FVersions.push_back(std::move(Version));
  }
  // Needs the complete list, so it runs after the last version is added.
  UpdateMostRecent();
}

void TDotNetFrameworkVersions::UpdateMostRecent() {
  for (const auto& Version : FVersions)
    Version->SetMostRecent(GetMostRecentVersion(Version->Major()) == Version.get());
}

// The strict comparison keeps the first of two equal versions, so a single entry per major number
// carries the most-recent flag.
TDotNetVersion* TDotNetFrameworkVersions::GetMostRecentVersion(int MajorVersion) const {
  TDotNetVersion* Result = nullptr;
  for (const auto& Version : FVersions)
    if (Version->Major() == MajorVersion && (!Result || TDotNetVersion::Compare(*Version, *Result) > 0))
      Result = Version.get();
  return Result;
}

QString TDotNetFrameworkVersions::DefaultFrameworkPath(int MajorVersion) const {
  const TDotNetVersion* Version = GetMostRecentVersion(MajorVersion);
  return Version ? FullVersionPath(Version) : QString();
}

QString TDotNetFrameworkVersions::FullVersionPath(const TDotNetVersion* Version) const {
  return FRootPath + Version->Directory();
}

TDotNetFrameworkVersions* DotNetFrameworkVersions() {
  auto& Instance = VersionsInstance();
  if (!Instance)
    Instance = std::make_unique<TDotNetFrameworkVersions>();
  return Instance.get();
}

// Pointers obtained earlier to the list or its versions are invalid after this.
void ResetDotNetFrameworkVersions() { VersionsInstance().reset(); }

}  // namespace kyx
