// An ini view of one registry key: each section is a subkey of the key (a section name with
// "\" names a deeper subkey; the empty section is the key itself) and each pair a string
// value of that subkey. Reads never create keys; writes create the keys they need.
#pragma once

#include "Platform/Rtl/IniFiles.h"
#include "Platform/Windows/Registry.h"

namespace kyx {

class TRegistryIniFile : public TCustomIniFile {
public:
  // FileName is the key's path below RootKey ("\" separated; a leading "\" is allowed).
  explicit TRegistryIniFile(const QString& FileName, TRegRootKey RootKey = HKEY_CURRENT_USER);
  // Works on Registry's store (tests use a store of their own).
  TRegistryIniFile(const QString& FileName, TRegRootKey RootKey, std::unique_ptr<TRegistry> Registry);
  ~TRegistryIniFile() override;

  // A string value of either kind; an integer value gives its decimal text; a missing value,
  // a binary value or a missing key gives Default.
  QString ReadString(const QString& Section, const QString& Ident, const QString& Default) override;
  // Raises ERegistryException "Failed to create key <path>" when the key cannot be created,
  // and the registry's own errors otherwise.
  void WriteString(const QString& Section, const QString& Ident, const QString& Value) override;
  void ReadSection(const QString& Section, TStrings& Strings) override;  // value names
  void ReadSections(TStrings& Strings) override;                         // subkey names
  void ReadSectionValues(const QString& Section, TStrings& Strings) override;
  // The subkey with everything below it; nothing for the empty section (the key itself).
  void EraseSection(const QString& Section) override;
  void DeleteKey(const QString& Section, const QString& Ident) override;
  void UpdateFile() override {}  // registry writes take effect at once
  bool SectionExists(const QString& Section) override;
  bool ValueExists(const QString& Section, const QString& Ident) override;

  TRegRootKey RootKey() const { return FRootKey; }
  // The registry object the view works through.
  TRegistry& RegIniFile() { return *FRegistry; }
  // The absolute path ("\"-rooted) of a section's key.
  QString SectionPath(const QString& Section) const;

private:
  bool OpenRead(const QString& Section);
  void OpenWrite(const QString& Section);

  TRegRootKey FRootKey;
  std::unique_ptr<TRegistry> FRegistry;
};

}  // namespace kyx
