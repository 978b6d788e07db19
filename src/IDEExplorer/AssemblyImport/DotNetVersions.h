// The installed .NET Framework versions: the folders below the framework root that the
// registry names, used to preset the folders and versions of the assembly import.
#pragma once

#include "Platform/Rtl/Classes.h"

#include <QString>
#include <memory>
#include <vector>

namespace kyx {

// One installed framework version: a folder "v<major>.<minor>.<build>" of the root.
class TDotNetVersion : public TObject {
public:
  TDotNetVersion(int AMajor, int AMinor, int ABuild, QString ADirectory);

  int Build() const { return FBuild; }
  // The folder name inside the framework root, as found.
  const QString& Directory() const { return FDirectory; }
  int Major() const { return FMajor; }
  int Minor() const { return FMinor; }
  // Whether this is the newest installed version of its major number.
  bool MostRecent() const { return FMostRecent; }
  void SetMostRecent(bool Value) { FMostRecent = Value; }
  // Major above 0, minor 0 or more, build above 0 and a directory name.
  bool Valid() const;

  // By major, then minor, then build: below 0 when A is older than B.
  static int Compare(const TDotNetVersion& A, const TDotNetVersion& B);

private:
  int FBuild;
  QString FDirectory;
  int FMajor;
  int FMinor;
  bool FMostRecent = false;
};

class TDotNetFrameworkVersions : public TObject {
public:
  // Reads the framework root from the registry and lists its versions.
  TDotNetFrameworkVersions();
  ~TDotNetFrameworkVersions() override;

  int Count() const { return static_cast<int>(FVersions.size()); }
  // The framework root with a trailing path delimiter; empty when unknown.
  const QString& RootPath() const { return FRootPath; }
  TDotNetVersion* Versions(int Index) const { return FVersions.at(static_cast<size_t>(Index)).get(); }

  // The newest installed version of that major number, or nullptr.
  TDotNetVersion* GetMostRecentVersion(int MajorVersion) const;
  // The root path and the folder of the newest version of that major number; empty when none.
  QString DefaultFrameworkPath(int MajorVersion) const;
  // The root path and the version's folder.
  QString FullVersionPath(const TDotNetVersion* Version) const;

private:
  void Initialize();
  void UpdateMostRecent();

  QString FRootPath;
  std::vector<std::unique_ptr<TDotNetVersion>> FVersions;
};

// The list of this process, created and filled on first use.
TDotNetFrameworkVersions* DotNetFrameworkVersions();
// Frees the list, so that the next use reads the registry and the folders again.
void ResetDotNetFrameworkVersions();

}  // namespace kyx
