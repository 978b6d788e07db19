// The config store: sections of keys with string values, kept in a UTF-8 ini file or below a
// registry key, with integers, whole settings objects (their published properties, PropInfo)
// and named histories on top.
//
// Layouts, the same on both back ends:
// - an object: a section with one key per published property (standard filter), named after
//   the property, holding its text form;
// - a named history: a section named after the history with "Count" (decimal text) and the
//   entries "H0" .. "H<Count-1>" in list order, and nothing else.
// In the registry form each section is a subkey of the store's key and each key a string
// value; the store's file name is the key's path.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/IniFiles.h"
#include "Platform/Rtl/TypInfo.h"
#include "Platform/Windows/Registry.h"
#include "Platform/Windows/RegistryIniFile.h"

#include <QString>
#include <memory>

namespace kyx {

// The most entries ReadNamedHistory reads unless the caller bounds it otherwise: a count
// beyond it in stored data is not believed (the system's histories keep at most 200).
inline constexpr int MaxStoredHistoryCount = 10000;

// The UTF-8 ini file of the system: read whole when created (the byte-order mark gives the
// encoding; without one UTF-8 when valid, else Windows-1252) and written only by UpdateFile:
// UTF-8 with a byte-order mark, an empty first line, then the sections (see
// Platform/Rtl/IniFiles.h for the lines), CR LF line ends.
class TUtf8IniFile : public TMemIniFile {
public:
  explicit TUtf8IniFile(const QString& FileName);
  // Writes the whole file atomically and clears Modified; raises EIniFileException when the
  // file cannot be written.
  void UpdateFile() override;
};

// The back end of a config store.
class TStore : public TObject {
public:
  QString FileName() const { return GetFileName(); }

  virtual QString GetFileName() const = 0;
  virtual void EraseKey(const QString& Section, const QString& Key) = 0;
  virtual void EraseSection(const QString& Section) = 0;
  virtual void Flush() = 0;
  virtual void ReadSection(const QString& Section, TStrings& Strings) = 0;
  virtual void ReadSections(TStrings& Strings) = 0;
  virtual QString ReadString(const QString& Section, const QString& Key, const QString& Default) = 0;
  virtual bool SectionExists(const QString& Section) = 0;
  virtual bool ValueExists(const QString& Section, const QString& Key) = 0;
  virtual void WriteString(const QString& Section, const QString& Key, const QString& Value) = 0;
};

// A store over a UTF-8 ini file.
class TIniStore : public TStore {
public:
  // Reads the file at once; a missing file gives an empty store.
  explicit TIniStore(const QString& FileName);
  ~TIniStore() override;

  TUtf8IniFile& Ini() { return *FIni; }

  QString GetFileName() const override;
  void EraseKey(const QString& Section, const QString& Key) override;
  void EraseSection(const QString& Section) override;
  // Writes the file (UpdateFile) when it has a name.
  void Flush() override;
  void ReadSection(const QString& Section, TStrings& Strings) override;
  void ReadSections(TStrings& Strings) override;
  QString ReadString(const QString& Section, const QString& Key, const QString& Default) override;
  bool SectionExists(const QString& Section) override;
  bool ValueExists(const QString& Section, const QString& Key) override;
  void WriteString(const QString& Section, const QString& Key, const QString& Value) override;

private:
  std::unique_ptr<TUtf8IniFile> FIni;
};

// A store below the registry key FileName of RootKey; registry writes take effect at once.
class TRegistryStore : public TStore {
public:
  TRegistryStore(TRegRootKey RootKey, const QString& FileName);
  // Works through Registry (tests give a registry over a store of their own).
  TRegistryStore(TRegRootKey RootKey, const QString& FileName, std::unique_ptr<TRegistry> Registry);
  ~TRegistryStore() override;

  TRegistryIniFile& RegIni() { return *FRegIni; }

  QString GetFileName() const override;
  void EraseKey(const QString& Section, const QString& Key) override;
  void EraseSection(const QString& Section) override;
  void Flush() override {}
  void ReadSection(const QString& Section, TStrings& Strings) override;
  void ReadSections(TStrings& Strings) override;
  QString ReadString(const QString& Section, const QString& Key, const QString& Default) override;
  bool SectionExists(const QString& Section) override;
  bool ValueExists(const QString& Section, const QString& Key) override;
  void WriteString(const QString& Section, const QString& Key, const QString& Value) override;

private:
  std::unique_ptr<TRegistryIniFile> FRegIni;
};

class TConfigStore : public TObject {
public:
  explicit TConfigStore(std::unique_ptr<TStore> AStore);
  ~TConfigStore() override;

  // A store over a UTF-8 ini file (read at once; a missing file gives an empty store).
  static std::unique_ptr<TConfigStore> CreateFile(const QString& FileName);
  // A store over the registry key RegPath below RootKey.
  static std::unique_ptr<TConfigStore> CreateRegistry(TRegRootKey RootKey, const QString& RegPath);

  QString FileName() const { return FStore->FileName(); }
  TStore* Store() const { return FStore.get(); }
  // Frees the current back end and takes the new one.
  void SetStore(std::unique_ptr<TStore> Value);

  virtual void EraseKey(const QString& Section, const QString& Key);
  virtual void EraseSection(const QString& Section);
  // An ini store writes its file (nothing is written on destruction); a registry store has
  // nothing to do.
  virtual void Flush();
  virtual void ReadSection(const QString& Section, TStrings& Strings);
  virtual void ReadSections(TStrings& Strings);
  virtual QString ReadString(const QString& Section, const QString& Key, const QString& Default);
  virtual void WriteString(const QString& Section, const QString& Key, const QString& Value);

  // Default when the key is missing or its text is no integer.
  int ReadInteger(const QString& Section, const QString& Key, int Default);
  void WriteInteger(const QString& Section, const QString& Key, int Value);

  // Reads each stored property of Instance (every property when ForceProps), in name order,
  // from the key named after it, with its current text as default; conversion errors are
  // reported (PropInfo's DoError) and the next property follows.
  void ReadObject(TPublishedRef Instance, const QString& Section, bool ForceProps = false);
  // Writes each stored property (every property when ForceProps) under its name; properties
  // without a writer too. The section is not erased first.
  void WriteObject(TPublishedRef Instance, const QString& Section, bool ForceProps = false);

  // Erases the section Name, then writes "Count" and "H0" .. in order. Name must not be blank.
  void WriteNamedHistory(const QString& Name, const TStrings& History);
  // Clears History and reads "Count" (default 0) entries "H0" .., a missing entry as empty
  // text. A stored count is taken as at most MaxCount (and at least 0). Name must not be
  // blank.
  void ReadNamedHistory(const QString& Name, TStrings& History, int MaxCount = MaxStoredHistoryCount);

private:
  std::unique_ptr<TStore> FStore;
};

}  // namespace kyx
