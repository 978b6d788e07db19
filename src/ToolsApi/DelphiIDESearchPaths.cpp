/*
 * Reads an IDE's library path from the registry and turns path lists of that kind into absolute
 * folders in this platform's form. ReadDelphiIDELibraryPath returns the raw text with its
 * variables still in it. TDelphiIDEPathBuilder::AddPaths splits such a text, has ExpandPath put
 * each "$(name)" to the resolver, and passes the result through ExpandSourcePath before it checks
 * for duplicates. The builder keeps its list and its root between calls, so several lists can be
 * gathered into one.
 */
#include "ToolsApi/DelphiIDESearchPaths.h"

#include "Common/RegUtils.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/Registry.h"
#include "World/Kyx.Exceptions.h"

#include <QDir>
#include <QProcessEnvironment>

namespace kyx {

namespace {

// The environment variable Name. Path lists come from Windows, where names are not case
// sensitive: without a variable of exactly that name, one that differs in case counts.
QString EnvironmentValue(const QString& Name) {
  // An empty name, as "$()" gives, counts as no variable.
  if (Name.isEmpty()) return {};
  const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (env.contains(Name)) return env.value(Name);
  // Sorting makes the choice repeatable when several names differ only in case: with "PATH" and
  // "Path" both set, asking for "path" finds "PATH", as capitals sort first.
  QStringList keys = env.keys();
  keys.sort();
  for (const QString& key : keys)
    if (SameText(key, Name)) return env.value(key);
  return {};
}

}  // namespace

QString ReadDelphiIDELibraryPath(TDelphiIDEVersion IDEVersion, TDelphiIDELibPathType LibPathType,
                                 const QString& PlatformVar) {
  QString valueName;
  switch (LibPathType) {
    case libSearchPath:
      valueName = QStringLiteral("Search Path");
      break;
    case libBrowsingPath:
      valueName = QStringLiteral("Browsing Path");
      break;
    default:
      return {};
  }
  QString platform = PlatformVar.isEmpty() ? QStringLiteral("Win32") : PlatformVar;
  if (SameText(platform, u"Android")) platform = QStringLiteral("Android32");
  // The key is joined as "...\Library" plus platform, so the platform must bring its own single
  // backslash.
  if (!platform.startsWith(u'\\')) platform.prepend(u'\\');

  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  QString key = DelphiIDEKey(IDEVersion) + QStringLiteral("\\Library") + platform;
  if (!reg.OpenKeyReadOnly(key)) {
    // key is assigned anew, so the exception below names the Win32 key that was tried last.
    key = DelphiIDEKey(IDEVersion) + QStringLiteral("\\Library\\Win32");
    if (!reg.OpenKeyReadOnly(key))
      throw EKvToolsException(Format(u"No library information found in registry:%s", {key}));
  }
  return reg.ReadString(valueName);
}

// --- TRegPathVariableResolver ---------------------------------------------------------------

TRegPathVariableResolver::TRegPathVariableResolver(TDelphiIDEVersion IDEVersion, const QString& PlatformVar)
    : FIDEVersion(IDEVersion), FPlatformVar(PlatformVar.isEmpty() ? QStringLiteral("Win32") : PlatformVar) {}

// "Platform" is answered before the environment is asked, so a variable of that name cannot
// override the platform given to the constructor.
bool TRegPathVariableResolver::Resolve(const QString& PathVar, QString& Expanded) {
  if (SameText(PathVar, u"Platform")) {
    Expanded = FPlatformVar;
    return true;
  }
  // LocalIDEVersion can be unset, as after ToolsApiHelperShutDown. It then differs from every
  // version, and BDS comes from the registry.
  const bool isBDS = SameText(PathVar, u"BDS");
  // The environment describes the running IDE only; another version's folder is its own.
  if (isBDS && LocalIDEVersion != FIDEVersion)
    Expanded.clear();
  else
    Expanded = EnvironmentValue(PathVar);
  // A variable that is set but empty counts as not found, so ExpandPath leaves its reference as
  // written. BDS instead counts as resolved even when the registry names no folder.
  if (!Expanded.isEmpty()) return true;
  if (isBDS) {
    Expanded = DelphiIDERootDir();
    return true;
  }
  return false;
}

QString TRegPathVariableResolver::DelphiIDERootDir() const {
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(DelphiIDEKey(FIDEVersion))) return {};
    const QString dir = reg.ReadString(QStringLiteral("RootDir"));
    // A missing or empty value names no folder (and certainly not the file system's root).
    if (dir.isEmpty()) return {};
    return IncludeTrailingPathDelimiter(dir);
  } catch (const ERegistryException&) {
    return {};  // a value of another kind, or a store that cannot be read
  }
}

// --- TDelphiIDEPathBuilder ------------------------------------------------------------------

TDelphiIDEPathBuilder::TDelphiIDEPathBuilder(std::shared_ptr<IPathVariableResolver> AVarResolver)
    : FDirectories(std::make_unique<TStringList>()), FVarResolver(std::move(AVarResolver)) {}

TDelphiIDEPathBuilder::~TDelphiIDEPathBuilder() = default;

QString TDelphiIDEPathBuilder::ExpandPath(const QString& Path) const {
  QString result;
  qsizetype pos = 0;
  for (;;) {
    // Text before a reference is copied only once its ")" is found. When the loop stops early, pos
    // still marks the first character not copied, and the last append takes everything from there.
    const qsizetype start = Path.indexOf(u"$(", pos);
    if (start < 0) break;
    const qsizetype close = Path.indexOf(u')', start + 2);
    if (close < 0) break;  // an unclosed reference is copied as it stands
    result += QStringView(Path).mid(pos, start - pos);
    // In "a$(BDS)b" start is 1 and close is 6, so the name is the 3 characters from index 3 and
    // the scan goes on at 7.
    const QString name = Path.mid(start + 2, close - start - 2);
    QString expanded;
    if (FVarResolver && FVarResolver->Resolve(name, expanded))
      result += expanded;
    else
      result += QStringView(Path).mid(start, close - start + 1);
    pos = close + 1;
  }
  result += QStringView(Path).mid(pos);
  return result;
}

void TDelphiIDEPathBuilder::AddPaths(const QString& Paths, const QString& ARoot) {
  FRoot = ARoot;
  // The list may have changed from outside since the last call.
  FFoldedDirectories.clear();
  for (int i = 0; i < FDirectories->Count(); ++i) FFoldedDirectories.insert(FDirectories->Get(i).toCaseFolded());

  // The split comes before the expansion, so a ";" inside a variable's value does not divide the
  // entry.
  for (const QString& part : Paths.split(u';', Qt::SkipEmptyParts)) {
    const QString entry = Trim(part);
    if (entry.isEmpty()) continue;
    // Variables must be expanded first: "$(BDS)\lib" does not begin with a delimiter and would
    // otherwise be taken as relative to the root.
    const QString folder = IncludeTrailingPathDelimiter(ExpandSourcePath(ExpandPath(entry), FRoot));
    const QString folded = folder.toCaseFolded();
    if (FFoldedDirectories.contains(folded)) continue;
    // Recorded at once so that a repeat later in the same list is found too: "Lib;LIB" adds one
    // folder, in the first spelling.
    FFoldedDirectories.insert(folded);
    FDirectories->Add(folder);
  }
}

// --- paths written on Windows ---------------------------------------------------------------

QString ToLocalPath(const QString& Path) {
  QString p = Path;
  // Done first, so the tests below need to know only the "/" forms.
  p.replace(u'\\', u'/');
  if (p.startsWith(u"//?/")) {
    p.remove(0, 4);
    // "\\?\UNC\srv\share" is "UNC/srv/share" here and becomes "//srv/share", the same as
    // "\\srv\share" gives.
    if (p.startsWith(u"UNC/", Qt::CaseInsensitive)) p.replace(0, 3, QStringLiteral("/"));
  }
  // The limit of 128 keeps isLetter to the ASCII letters. "C:\Lib" and "C:Lib" both end as "/Lib",
  // and a bare "C:" as "/".
  if (p.size() >= 2 && p[1] == u':' && p[0].unicode() < 128 && p[0].isLetter()) {
    p.remove(0, 2);
    if (!p.startsWith(u'/')) p.prepend(u'/');
  }
  return p;
}

bool IsAbsoluteSourcePath(const QString& Path) { return ToLocalPath(Path).startsWith(u'/'); }

QString ExpandSourcePath(const QString& Path, const QString& Root) {
  QString p = ToLocalPath(Path);
  if (!p.startsWith(u'/')) {
    const QString root = ToLocalPath(Root);
    p = (root.isEmpty() ? QDir::current() : QDir(root)).absoluteFilePath(p);
  }
  // With the root "C:\Proj", "..\Lib" is "/Proj/../Lib" at this point and leaves as "/Lib".
  // Doubled delimiters, such as an expansion ending in one can cause, are merged here as well.
  return QDir::cleanPath(p);
}

}  // namespace kyx
