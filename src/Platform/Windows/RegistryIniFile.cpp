/*
 * Maps ini calls onto registry operations: SectionPath turns a section into an absolute key path,
 * and OpenRead or OpenWrite opens that key on the shared FRegistry object. Methods that open a key
 * work on its values by name and close it before a normal return. The registry calls first close
 * any key left open, because RegIniFile hands the same object to callers, who may have opened one
 * of their own.
 */
#include "Platform/Windows/RegistryIniFile.h"

namespace kyx {

namespace {

// Only outer backslashes go and inner ones stay, so "\Tools\Bars\" becomes "Tools\Bars". A string
// of backslashes alone becomes empty.
QString StripDelimiters(const QString& Path) {
  QStringView p(Path);
  while (p.startsWith(u'\\')) p = p.mid(1);
  while (p.endsWith(u'\\')) p.chop(1);
  return p.toString();
}

}  // namespace

TRegistryIniFile::TRegistryIniFile(const QString& FileName, TRegRootKey RootKey)
    : TRegistryIniFile(FileName, RootKey, std::make_unique<TRegistry>()) {}

TRegistryIniFile::TRegistryIniFile(const QString& FileName, TRegRootKey RootKey, std::unique_ptr<TRegistry> Registry)
    : TCustomIniFile(FileName), FRootKey(RootKey), FRegistry(std::move(Registry)) {
  FRegistry->SetRootKey(FRootKey);
}

TRegistryIniFile::~TRegistryIniFile() = default;

QString TRegistryIniFile::SectionPath(const QString& Section) const {
  const QString key = StripDelimiters(FileName());
  const QString section = StripDelimiters(Section);
  // The empty section is tested first, so FileName "Software\App\" with section "" gives
  // "\Software\App", without a trailing backslash, and section "Bars" gives "\Software\App\Bars".
  if (section.isEmpty()) return u'\\' + key;
  if (key.isEmpty()) return u'\\' + section;
  return u'\\' + key + u'\\' + section;
}

bool TRegistryIniFile::OpenRead(const QString& Section) {
  FRegistry->CloseKey();
  return FRegistry->OpenKeyReadOnly(SectionPath(Section));
}

void TRegistryIniFile::OpenWrite(const QString& Section) {
  FRegistry->CloseKey();
  const QString path = SectionPath(Section);
  if (!FRegistry->OpenKey(path, true)) throw ERegistryException(Format(u"Failed to create key %s", {path}));
}

QString TRegistryIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) {
  if (!OpenRead(Section)) return Default;
  QString result = Default;
  switch (FRegistry->GetDataType(Ident)) {
    case rdString:
    case rdExpandString: result = FRegistry->ReadString(Ident); break;
    case rdInteger: result = IntToStr(FRegistry->ReadInteger(Ident)); break;
    default: break;
  }
  FRegistry->CloseKey();
  return result;
}

void TRegistryIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value) {
  OpenWrite(Section);
  FRegistry->WriteString(Ident, Value);
  FRegistry->CloseKey();
}

void TRegistryIniFile::ReadSection(const QString& Section, TStrings& Strings) {
  Strings.Clear();
  if (!OpenRead(Section)) return;
  FRegistry->GetValueNames(&Strings);
  FRegistry->CloseKey();
}

void TRegistryIniFile::ReadSections(TStrings& Strings) {
  Strings.Clear();
  if (!OpenRead(QString())) return;
  FRegistry->GetKeyNames(&Strings);
  FRegistry->CloseKey();
}

void TRegistryIniFile::ReadSectionValues(const QString& Section, TStrings& Strings) {
  TStringList names;
  ReadSection(Section, names);
  // Lines are gathered apart and assigned once at the end. A binary value gives its name with
  // nothing after the "=", since the default passed is empty.
  TStringList values;
  for (int i = 0; i < names.Count(); ++i) values.Add(names[i] + u'=' + ReadString(Section, names[i], QString()));
  Strings.Assign(&values);
}

void TRegistryIniFile::EraseSection(const QString& Section) {
  FRegistry->CloseKey();
  if (StripDelimiters(Section).isEmpty()) return;  // never the whole key
  FRegistry->DeleteKey(SectionPath(Section));
}

void TRegistryIniFile::DeleteKey(const QString& Section, const QString& Ident) {
  FRegistry->CloseKey();
  // Opened without the create flag, so deleting from a missing section leaves no new empty key
  // behind.
  if (!FRegistry->OpenKey(SectionPath(Section), false)) return;
  FRegistry->DeleteValue(Ident);
  FRegistry->CloseKey();
}

bool TRegistryIniFile::SectionExists(const QString& Section) {
  FRegistry->CloseKey();
  return FRegistry->KeyExists(SectionPath(Section));
}

bool TRegistryIniFile::ValueExists(const QString& Section, const QString& Ident) {
  if (!OpenRead(Section)) return false;
  const bool exists = FRegistry->ValueExists(Ident);
  FRegistry->CloseKey();
  return exists;
}

}  // namespace kyx
