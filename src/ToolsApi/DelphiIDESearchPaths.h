// The IDE's library paths: reading the "Search Path" and "Browsing Path" of an installed IDE
// from the registry, resolving the path variables ("$(BDS)", "$(Platform)", environment
// variables) of such lists, and turning a ";"-separated list into absolute folders.
//
// Paths on this platform: entries written on Windows may use "\" or "/" between folders; a
// drive-rooted entry ("C:\..."), the extended form ("\\?\C:\...") and a "\"-rooted entry are
// absolute paths here (there are no drives). The folders that come out use "/" and end with
// it.
#pragma once

#include "Common/Kyx.DelphiVersions.h"
#include "Platform/Rtl/Classes.h"

#include <QSet>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace kyx {

enum TDelphiIDELibPathType : uint8_t {
  libSearchPath,    // registry value "Search Path"
  libBrowsingPath,  // registry value "Browsing Path"
};

// The raw text of an IDE library path: the value of LibPathType under the current user's
// "<IDE key>\Library\<platform>" (an empty platform is "Win32", "Android" in any case is
// "Android32"), or under "<IDE key>\Library\Win32" when the platform's key is missing. Empty
// when the value is missing or LibPathType is no known type. Raises EKvToolsException "No
// library information found in registry:<key>" when neither key exists, and
// ERegistryException when the value is not a string or the registry store fails.
QString ReadDelphiIDELibraryPath(TDelphiIDEVersion IDEVersion, TDelphiIDELibPathType LibPathType,
                                 const QString& PlatformVar);

// Resolves the name inside "$(" and ")" of a path list.
class IPathVariableResolver {
public:
  virtual ~IPathVariableResolver() = default;
  // True with the expansion in Expanded when the name is known.
  virtual bool Resolve(const QString& PathVar, QString& Expanded) = 0;
};

// The variables of an IDE version's paths: "Platform" is the platform, "BDS" the IDE's
// installation folder (for the running IDE the environment variable BDS when set), any other
// name an environment variable of this process (one whose name differs only in case counts
// when there is none of exactly that name).
class TRegPathVariableResolver : public TObject, public IPathVariableResolver {
public:
  // An empty PlatformVar means "Win32".
  TRegPathVariableResolver(TDelphiIDEVersion IDEVersion, const QString& PlatformVar);

  bool Resolve(const QString& PathVar, QString& Expanded) override;
  // The "RootDir" value of the IDE's key under HKEY_LOCAL_MACHINE, with a trailing path
  // delimiter. Empty when the key does not open or the value is missing, empty or no string.
  QString DelphiIDERootDir() const;

  TDelphiIDEVersion IDEVersion() const { return FIDEVersion; }
  const QString& PlatformVar() const { return FPlatformVar; }

private:
  TDelphiIDEVersion FIDEVersion;
  QString FPlatformVar;
};

// Builds a list of absolute folders from ";"-separated path lists.
class TDelphiIDEPathBuilder : public TPersistent {
public:
  // An empty resolver leaves every variable as written.
  explicit TDelphiIDEPathBuilder(std::shared_ptr<IPathVariableResolver> AVarResolver);
  ~TDelphiIDEPathBuilder() override;
  const char* ClassName() const override { return "TDelphiIDEPathBuilder"; }

  // Sets Root to ARoot and appends the folders of Paths: each non-empty entry, trimmed, with
  // its variables expanded, made absolute (a relative entry against Root, or against the
  // current folder when Root is empty), normalised ("." and ".." removed) and given a
  // trailing delimiter; a folder already listed (compared without regard to case) is not
  // added again. Folders that do not exist are listed too.
  void AddPaths(const QString& Paths, const QString& ARoot);
  // Path with every "$(name)" that the resolver resolves replaced by its expansion; other
  // references stay as written, and expansions are not scanned again.
  QString ExpandPath(const QString& Path) const;

  // The folders found, in the order found.
  TStrings* Directories() const { return FDirectories.get(); }
  const QString& Root() const { return FRoot; }
  void SetRoot(const QString& Value) { FRoot = Value; }
  const std::shared_ptr<IPathVariableResolver>& VarResolver() const { return FVarResolver; }
  void SetVarResolver(std::shared_ptr<IPathVariableResolver> Value) { FVarResolver = std::move(Value); }

private:
  std::unique_ptr<TStringList> FDirectories;
  QSet<QString> FFoldedDirectories;  // the case-folded entries of FDirectories
  QString FRoot;
  std::shared_ptr<IPathVariableResolver> FVarResolver;
};

// --- paths written on Windows -------------------------------------------------------------

// Path in this platform's form: "\" becomes "/", and the extended prefix ("\\?\") and a
// drive ("C:") are dropped, a drive-rooted path becoming absolute. Nothing else changes.
QString ToLocalPath(const QString& Path);
// True when Path, in either form, is absolute here: it begins with a delimiter or a drive.
bool IsAbsoluteSourcePath(const QString& Path);
// Path (in either form) made absolute and normalised ("." and ".." removed): a relative path
// is taken from Root (in either form; the current folder when Root is empty, and a relative
// Root is itself taken from the current folder). The result has no trailing delimiter
// unless it is the root folder "/".
QString ExpandSourcePath(const QString& Path, const QString& Root);

}  // namespace kyx
