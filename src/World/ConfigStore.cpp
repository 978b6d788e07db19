/*
 * Passes section and key operations from the config store to the one back end it owns, an ini file
 * held in memory or the registry. Integers, objects and histories are built on the virtual
 * ReadString, WriteString and EraseSection, so an override of these in a derived class also
 * affects them. With an ini back end, changes stay in memory until Flush; the registry back end
 * needs no such step.
 */
#include "World/ConfigStore.h"

#include "World/PropInfo.h"

#include <algorithm>

namespace kyx {

// --- TUtf8IniFile ----------------------------------------------------------------------------

TUtf8IniFile::TUtf8IniFile(const QString& FileName) : TMemIniFile(FileName) {}

void TUtf8IniFile::UpdateFile() {
  TStringList lines;
  GetStrings(lines);
  // The empty first line read back is the one written here.
  if (lines.Count() > 0 && lines[0].isEmpty()) lines.Delete(0);
  // The mark and a bare CR LF form the empty first line. Without the deletion above, each round of
  // reading and saving would put one more empty line at the top.
  QByteArray bytes("\xEF\xBB\xBF\r\n");
  bytes += lines.Text().toUtf8();
  SaveBytes(bytes);
}

// --- TIniStore -----------------------------------------------------------------------------

TIniStore::TIniStore(const QString& FileName) : FIni(std::make_unique<TUtf8IniFile>(FileName)) {}

TIniStore::~TIniStore() = default;

QString TIniStore::GetFileName() const { return FIni->FileName(); }

void TIniStore::EraseKey(const QString& Section, const QString& Key) { FIni->DeleteKey(Section, Key); }

void TIniStore::EraseSection(const QString& Section) { FIni->EraseSection(Section); }

void TIniStore::Flush() {
  // A store without a file name lives in memory only, so flushing it does nothing.
  if (!FIni->FileName().isEmpty()) FIni->UpdateFile();
}

void TIniStore::ReadSection(const QString& Section, TStrings& Strings) { FIni->ReadSection(Section, Strings); }

void TIniStore::ReadSections(TStrings& Strings) { FIni->ReadSections(Strings); }

QString TIniStore::ReadString(const QString& Section, const QString& Key, const QString& Default) {
  return FIni->ReadString(Section, Key, Default);
}

bool TIniStore::SectionExists(const QString& Section) { return FIni->SectionExists(Section); }

bool TIniStore::ValueExists(const QString& Section, const QString& Key) { return FIni->ValueExists(Section, Key); }

void TIniStore::WriteString(const QString& Section, const QString& Key, const QString& Value) {
  FIni->WriteString(Section, Key, Value);
}

// --- TRegistryStore --------------------------------------------------------------------------

TRegistryStore::TRegistryStore(TRegRootKey RootKey, const QString& FileName)
    : FRegIni(std::make_unique<TRegistryIniFile>(FileName, RootKey)) {}

TRegistryStore::TRegistryStore(TRegRootKey RootKey, const QString& FileName, std::unique_ptr<TRegistry> Registry)
    : FRegIni(std::make_unique<TRegistryIniFile>(FileName, RootKey, std::move(Registry))) {}

TRegistryStore::~TRegistryStore() = default;

QString TRegistryStore::GetFileName() const { return FRegIni->FileName(); }

void TRegistryStore::EraseKey(const QString& Section, const QString& Key) { FRegIni->DeleteKey(Section, Key); }

void TRegistryStore::EraseSection(const QString& Section) { FRegIni->EraseSection(Section); }

void TRegistryStore::ReadSection(const QString& Section, TStrings& Strings) {
  FRegIni->ReadSection(Section, Strings);
}

void TRegistryStore::ReadSections(TStrings& Strings) { FRegIni->ReadSections(Strings); }

QString TRegistryStore::ReadString(const QString& Section, const QString& Key, const QString& Default) {
  return FRegIni->ReadString(Section, Key, Default);
}

bool TRegistryStore::SectionExists(const QString& Section) { return FRegIni->SectionExists(Section); }

bool TRegistryStore::ValueExists(const QString& Section, const QString& Key) {
  return FRegIni->ValueExists(Section, Key);
}

void TRegistryStore::WriteString(const QString& Section, const QString& Key, const QString& Value) {
  FRegIni->WriteString(Section, Key, Value);
}

// --- TConfigStore --------------------------------------------------------------------------

TConfigStore::TConfigStore(std::unique_ptr<TStore> AStore) : FStore(std::move(AStore)) {
  // The member is tested because AStore is already null after the move in the initializer.
  KYX_ASSERT(FStore != nullptr, "A config store needs a back end");
}

TConfigStore::~TConfigStore() = default;

std::unique_ptr<TConfigStore> TConfigStore::CreateFile(const QString& FileName) {
  return std::make_unique<TConfigStore>(std::make_unique<TIniStore>(FileName));
}

std::unique_ptr<TConfigStore> TConfigStore::CreateRegistry(TRegRootKey RootKey, const QString& RegPath) {
  return std::make_unique<TConfigStore>(std::make_unique<TRegistryStore>(RootKey, RegPath));
}

void TConfigStore::SetStore(std::unique_ptr<TStore> Value) {
  // Tested before the move, so a failed assertion leaves the current back end in place.
  KYX_ASSERT(Value != nullptr, "A config store needs a back end");
  // The old back end is freed without a Flush: call Flush first to keep pending ini changes.
  // Pointers obtained earlier from Store() dangle from here on.
  FStore = std::move(Value);
}

void TConfigStore::EraseKey(const QString& Section, const QString& Key) { FStore->EraseKey(Section, Key); }

void TConfigStore::EraseSection(const QString& Section) { FStore->EraseSection(Section); }

void TConfigStore::Flush() { FStore->Flush(); }

void TConfigStore::ReadSection(const QString& Section, TStrings& Strings) { FStore->ReadSection(Section, Strings); }

void TConfigStore::ReadSections(TStrings& Strings) { FStore->ReadSections(Strings); }

QString TConfigStore::ReadString(const QString& Section, const QString& Key, const QString& Default) {
  return FStore->ReadString(Section, Key, Default);
}

void TConfigStore::WriteString(const QString& Section, const QString& Key, const QString& Value) {
  FStore->WriteString(Section, Key, Value);
}

int TConfigStore::ReadInteger(const QString& Section, const QString& Key, int Default) {
  // The default travels as text and is parsed back. With Default 5, a missing key yields "5" and
  // so 5, while a stored "abc" fails to parse and also gives 5.
  return StrToIntDef(ReadString(Section, Key, IntToStr(Default)), Default);
}

void TConfigStore::WriteInteger(const QString& Section, const QString& Key, int Value) {
  WriteString(Section, Key, IntToStr(Value));
}

void TConfigStore::ReadObject(TPublishedRef Instance, const QString& Section, bool ForceProps) {
  TObjectAccess access(Instance);
  for (int i = 0; i < access.Count(); ++i) {
    if (!ForceProps && !access.IsStoredProp(i)) continue;
    const QString name = access.Names(i);
    QString text;
    if (access.IsReadProp(i)) {
      // With the current text as default, a missing key assigns the property its own value again,
      // so SetValues is called even then.
      text = ReadString(Section, name, access.Values(i));
    } else {
      // A property that cannot be read has no current text to fall back on; without this test a
      // missing key would assign it empty text.
      if (!FStore->ValueExists(Section, name)) continue;
      text = ReadString(Section, name, QString());
    }
    access.SetValues(i, text);
  }
}

// A property that cannot be read is skipped even with ForceProps, as there is no text to write.
// Keys of skipped properties keep whatever an earlier call stored, and a later ReadObject can pick
// them up.
void TConfigStore::WriteObject(TPublishedRef Instance, const QString& Section, bool ForceProps) {
  TObjectAccess access(Instance);
  for (int i = 0; i < access.Count(); ++i)
    if ((ForceProps || access.IsStoredProp(i)) && access.IsReadProp(i))
      WriteString(Section, access.Names(i), access.Values(i));
}

void TConfigStore::WriteNamedHistory(const QString& Name, const TStrings& History) {
  KYX_ASSERT(!Trim(Name).isEmpty(), "A named history needs a name");
  // Erasing first removes entries beyond the new count: when a history shrinks from five entries
  // to two, H2 to H4 would otherwise stay behind in the section.
  EraseSection(Name);
  WriteInteger(Name, QStringLiteral("Count"), History.Count());
  for (int i = 0; i < History.Count(); ++i) WriteString(Name, u'H' + IntToStr(i), History[i]);
}

void TConfigStore::ReadNamedHistory(const QString& Name, TStrings& History, int MaxCount) {
  KYX_ASSERT(!Trim(Name).isEmpty(), "A named history needs a name");
  History.BeginUpdate();
  try {
    History.Clear();
    // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
    // its bounds cross. With MaxCount 200, a stored 5000 gives 200 and a stored -3 gives 0; a
    // MaxCount of -1 gives 0 for any stored count.
    const int count = std::clamp(ReadInteger(Name, QStringLiteral("Count"), 0), 0, std::max(MaxCount, 0));
    for (int i = 0; i < count; ++i) History.Add(ReadString(Name, u'H' + IntToStr(i), QString()));
  } catch (...) {
    // BeginUpdate needs its matching EndUpdate on this path too. History then holds the entries
    // read before the failure, its former content being already cleared.
    History.EndUpdate();
    throw;
  }
  History.EndUpdate();
}

}  // namespace kyx
