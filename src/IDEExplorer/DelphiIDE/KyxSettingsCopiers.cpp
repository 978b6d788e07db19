/*
 * Brings one user's data folder and class-template registrations into being from the machine-wide
 * ones, and falls back to a built-in list. Execute drives it: CheckUserFirstRun reads the
 * machine's templates key and copies files, then MakeDefaultSettings fills in the built-in
 * templates. The two steps share no fields; they communicate through the user's templates key, so
 * the second does nothing once the first has created it. That makes their order binding.
 */
#include "IDEExplorer/DelphiIDE/KyxSettingsCopiers.h"

#include "Common/KvEngineDefs.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/Registry.h"
#include "World/AppExceptions.h"
#include "World/FileUtil.h"
#include "World/KvPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <array>

namespace kyx {

namespace {

constexpr int kCopierSettingsVersion = 15;

struct TBuiltInTemplate {
  QStringView Name;
  QStringView FileName;
};

constexpr std::array<TBuiltInTemplate, 6> cTemplates{{
    {u"IUnknown Implementation", u"IUnknown.pas"},
    {u"Array Property", u"ArrayProp_List.pas"},
    {u"Begin/EndUpdate", u"BeginEndUpdate.pas"},
    {u"Singleton", u"Singleton.pas"},
    {u"Reference Count", u"ReferenceCount.pas"},
    {u"Observer", u"Observer.pas"},
}};

// The first element of a machine-wide registration with the common folder redirected to the
// user's folder (first occurrence, any case); the other elements as they were.
QString RedirectTemplateRegistration(const QString& Data, const QString& Source, const QString& Target) {
  // The value is comma text whose first element is the file path. With Source "C:\Common\" and
  // Target "C:\User\", the data "C:\Common\Observer.pas",Wizards becomes
  // C:\User\Observer.pas,Wizards, quoted where CommaText needs it. Data without elements gives an
  // empty string, which the caller skips.
  TStringList parts;
  parts.SetCommaText(Data);
  if (parts.Count() < 1) return QString();
  QString first = parts[0].trimmed();
  // An empty Source would be found at position 0 and put Target in front of every path, hence the
  // -1.
  const qsizetype at = Source.isEmpty() ? -1 : first.indexOf(Source, 0, Qt::CaseInsensitive);
  if (at >= 0) first.replace(at, Source.size(), Target);
  parts.SetStrings(0, first);
  return parts.CommaText();
}

}  // namespace

QString KyxAppDataFolderName(int Version) {
  return IncludeTrailingPathDelimiter(GetAppDataPath(GetKyxCompany(Version), GetKyxProduct(Version), Version, 0));
}

QString KyxCommonAppDataFolderName(int Version) {
  return IncludeTrailingPathDelimiter(
      GetCommonAppDataPath(GetKyxCompany(Version), GetKyxProduct(Version), Version, 0));
}

QString KyxLocalAppDataFolderName(int Version) {
  return IncludeTrailingPathDelimiter(
      GetLocalAppDataPath(GetKyxCompany(Version), GetKyxProduct(Version), Version, 0));
}

void TKyxSettingsCopier::Execute() {
  try {
    TKyxSettingsCopier copier;
    copier.CheckUserFirstRun();
    copier.MakeDefaultSettings();
  } catch (...) {
    // An exception out of CheckUserFirstRun also skips MakeDefaultSettings. A failed folder copy
    // does not, because CopyDirectory handles its own exceptions.
    HandleCurrentException();
  }
}

bool TKyxSettingsCopier::CheckUserFirstRun() {
  const QString source = KyxCommonAppDataFolderName(kCopierSettingsVersion);
  const QString target = KyxAppDataFolderName(kCopierSettingsVersion);
  const QString templatesKey = CodeTemplateRegPath(kCopierSettingsVersion);

  TRegistry machine;
  machine.SetRootKey(HKEY_LOCAL_MACHINE);
  if (machine.OpenKeyReadOnly(templatesKey)) {
    TRegistry user;
    if (user.KeyExists(templatesKey)) return true;
    if (user.OpenKey(templatesKey, true)) {
      TStringList names;
      machine.GetValueNames(&names);
      for (int i = 0; i < names.Count(); ++i) {
        const QString data = RedirectTemplateRegistration(machine.ReadString(names[i]), source, target);
        if (!data.isEmpty()) user.WriteString(names[i], data);
      }
      user.CloseKey();
    }
    machine.CloseKey();
  }
  CopyDirectory(source, target);
  return true;
}

void TKyxSettingsCopier::CopyDirectory(const QString& Source, const QString& Target) {
  try {
    // The existence of Target marks the copy as done, so files the user has changed there are not
    // replaced.
    if (QFileInfo::exists(Target) || !QFileInfo(Source).isDir()) return;
    const QDir sourceDir(Source);
    if (!QDir().mkpath(Target))
      throw EInOutError(Format(u"Cannot create folder \"%s\"", {Target}));
    // Hidden and System must be named, since AllEntries alone leaves such entries out.
    QDirIterator it(Source, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QFileInfo entry(it.next());
      // The path below Source is kept below Target: Source/a/b.pas goes to Target/a/b.pas.
      const QString targetName = QDir(Target).filePath(sourceDir.relativeFilePath(entry.filePath()));
      if (entry.isDir()) {
        if (!QDir().mkpath(targetName))
          throw EInOutError(Format(u"Cannot create folder \"%s\"", {targetName}));
      } else {
        QDir().mkpath(QFileInfo(targetName).path());
        CopyFile(entry.filePath(), targetName);
      }
    }
  } catch (...) {
    HandleCurrentException();
  }
}

void TKyxSettingsCopier::MakeDefaultSettings() {
  const QString templatesKey = CodeTemplateRegPath(kCopierSettingsVersion);
  TRegistry user;
  // If this ran before CheckUserFirstRun, the key created here would keep the machine-wide
  // registrations from being copied.
  if (user.KeyExists(templatesKey)) return;
  if (!user.OpenKey(templatesKey, true)) return;
  const QString folder = IncludeTrailingPathDelimiter(GetCorvaneTemplatesDir(kCopierSettingsVersion));
  // Each value has the form "folder\Observer.pas",Wizards. The quotes keep a path with spaces or
  // commas a single element of the comma text.
  for (const TBuiltInTemplate& t : cTemplates)
    user.WriteString(t.Name.toString(), u'"' + folder + t.FileName.toString() + QStringLiteral("\",Wizards"));
  user.CloseKey();
}

void InitializeKyxSettingsCopiers() { TKyxSettingsCopier::Execute(); }

void FinalizeKyxSettingsCopiers() {}

}  // namespace kyx
