/*
 * Derives the product's data folders from a settings version and creates the product folders as
 * their names are asked for. The product path functions all end in EnsureFolder, which shares one
 * list of folders already checked. GetCorvaneSharedDir chooses between the roaming folder, a
 * registered folder and a default, and GetCorvaneTemplatesDir builds on its result.
 * InitializeKvPaths starts the list afresh; without it the list is made on first use.
 */
#include "World/KvPaths.h"

#include "Platform/Rtl/Classes.h"
#include "World/FileUtil.h"
#include "World/Kyx.Messaging.h"

#include <QDir>
#include <memory>

namespace kyx {

namespace {

// The settings version of this release.
constexpr int kSettingsVersion = 15;

std::unique_ptr<TStringList> GCheckedDirectories;

TStringList& CheckedDirectories() {
  if (!GCheckedDirectories) {
    GCheckedDirectories = std::make_unique<TStringList>();
    GCheckedDirectories->SetCaseSensitive(true);  // file names here are case-sensitive
  }
  return *GCheckedDirectories;
}

// The registry key that holds the shared folder of a settings version (the product's shared
// registry key).
QString SharedRegistryKey(int Version) {
  // Versions 13 and 14 share one key, while from 15 on each version has its own, such as
  // Software\Torvel Software\Kyx\15.0.
  if (Version < 13) return QStringLiteral("Software\\Corvane\\Shared");
  if (Version < 15) return QStringLiteral("Software\\Torvel Software\\Shared");
  return Format(u"%s\\%d.0", {QStringLiteral("Software\\Torvel Software\\Kyx"), Version});
}

// Creates the folder once per run; a failure is reported once, through the message bus.
QString EnsureFolder(const QString& Folder, const char* ErrorFormat) {
  TStringList& checked = CheckedDirectories();
  if (checked.IndexOf(Folder) >= 0) return Folder;
  // Entered before the attempt, so a folder that cannot be created is neither tried nor reported
  // again, even if the report itself leads to another request for it.
  checked.Add(Folder);
  if (!DirectoryExists(Folder)) {
    QDir().mkpath(Folder);
    // Existence decides, not the result of mkpath, so a folder that another process made in the
    // meantime counts as success.
    if (!DirectoryExists(Folder))
      TErrorDialogMessage::Execute(nullptr, Format(QString::fromLatin1(ErrorFormat), {Folder}));
  }
  return Folder;
}

const char* const kAppDataError = "Unable to create App Data Directory:\r\n%s";
const char* const kLocalAppDataError = "Unable to create Local App Data Directory:\r\n%s";

// Position of the first occurrence of Sub in S without regard to case, -1 when absent.
qsizetype IndexOfText(const QString& Sub, const QString& S) {
  if (Sub.isEmpty()) return -1;
  for (qsizetype i = 0; i + Sub.size() <= S.size(); ++i)
    if (SameText(QStringView(S).mid(i, Sub.size()), Sub)) return i;
  return -1;
}

}  // namespace

QString GetKyxCompany(int Version) {
  return Version < 13 ? QStringLiteral("CorvaneTools") : QStringLiteral("Torvel Software");
}

QString GetKyxProduct(int Version) {
  return Version < 13 ? QStringLiteral("Quillion") : QStringLiteral("Kyx Quillion");
}

// The delimiter is added before the folder is looked up, so one folder has one spelling in the
// checked list.
QString ProductAppDataPath(const QString& Product, int Version) {
  return EnsureFolder(IncludeTrailingPathDelimiter(GetAppDataPath(GetKyxCompany(Version), Product, Version, 0)),
                      kAppDataError);
}

QString ProductLocalAppDataPath(const QString& Product, int Version) {
  return EnsureFolder(
      IncludeTrailingPathDelimiter(GetLocalAppDataPath(GetKyxCompany(Version), Product, Version, 0)),
      kLocalAppDataError);
}

QString ProductCommonAppDataPath(const QString& Product, int Version) {
  return EnsureFolder(
      IncludeTrailingPathDelimiter(GetCommonAppDataPath(GetKyxCompany(Version), Product, Version, 0)),
      kAppDataError);
}

QString KyxAppDataPath(int Version) { return ProductAppDataPath(GetKyxProduct(Version), Version); }

QString KyxCommonAppDataPath(int Version) { return ProductCommonAppDataPath(GetKyxProduct(Version), Version); }

QString KvProductAppDataPath() { return ProductAppDataPath(QStringLiteral("Kyx Quillion"), kSettingsVersion); }

QString KvProductLocalAppDataPath() {
  return ProductLocalAppDataPath(QStringLiteral("Kyx Quillion"), kSettingsVersion);
}

QString ReadSharedDir(TRegRootKey RootKey, int Version) {
  try {
    TRegistry reg;
    reg.SetRootKey(RootKey);
    if (!reg.OpenKeyReadOnly(SharedRegistryKey(Version))) return {};
    return reg.ReadString(QStringLiteral("RootDir"));
  } catch (const ERegistryException&) {
    return {};
  }
}

QString GetCorvaneSharedDir(int Version) {
  QString result;
  // Later versions share the folder of version 15 too: asking for 16 gives the 15.0 folder.
  if (Version >= kSettingsVersion) {
    result = KyxAppDataPath(kSettingsVersion);
  } else {
    result = Trim(ReadSharedDir(HKEY_CURRENT_USER, Version));
    const QString programFiles = GetProgramFilesPath();
    // An empty program-files path would be a prefix of any folder and reject them all, hence the
    // test for it. A rejected folder is cleared and so falls through to the default below.
    if (!result.isEmpty() && !programFiles.isEmpty() && result.size() >= programFiles.size() &&
        SameText(QStringView(result).left(programFiles.size()), programFiles))
      result.clear();
    if (result.isEmpty()) {
      if (Version < 13)
        result = Format(u"%s/%s/Shared/", {GetAppDataPath(), QStringLiteral("CorvaneTools")});
      else
        result = Format(u"%s/%s/%s", {GetAppDataPath(), QStringLiteral("Torvel Software"),
                                      QStringLiteral("Kyx Quillion")});
    }
  }
  // One default above ends with a slash and the other does not; GetCorvaneTemplatesDir appends its
  // name directly and needs the trailing delimiter.
  return CompletePath(result);
}

QString GetCorvaneTemplatesDir(int Version) {
  const QString shared = GetCorvaneSharedDir(Version);
  if (shared.isEmpty()) return {};
  return shared + QStringLiteral("Templates");
}

void CopyFileFromGlobal(const QString& FileName) {
  if (FileName.isEmpty()) return;
  // Asking for the two paths also creates the folders when they are missing, so the copy has a
  // folder to go to.
  const QString userFolder = KyxAppDataPath(kSettingsVersion);
  const QString commonFolder = KyxCommonAppDataPath(kSettingsVersion);
  QString source = FileName;
  const qsizetype at = IndexOfText(userFolder, FileName);
  // Only the folder part is exchanged, so a subfolder below the user folder is looked up below the
  // common folder as well. A name outside the user folder stays the same, and the test below then
  // ends the call.
  if (at >= 0) source.replace(at, userFolder.size(), commonFolder);
  if (source == FileName || FileExists(FileName) || !FileExists(source)) return;
  CopyFile(source, FileName);
}

void InitializeKvPaths() {
  // Dropping the list first makes a repeated start-up check the folders again.
  GCheckedDirectories.reset();
  CheckedDirectories();
}

void FinalizeKvPaths() { GCheckedDirectories.reset(); }

}  // namespace kyx
