// The version record of a file: file and product version, flags, translation and the
// version strings. On this platform the record of the module that contains this code is
// generated at build time from the project's version; other files carry none.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kyx {

KYX_EXCEPTION_CLASS(ENoVersionResource, Exception)

// When true, a new TVersionRes reads the record of the module that contains this code.
extern bool AutoLoadModuleVersResource;

// The raw version record of a file, as the version resource holds it.
struct TVersionInfoBlock {
  // The fixed file information (the root block); absent parts leave fields unchanged.
  bool HasFixedInfo = false;
  uint32_t FileVersionMS = 0, FileVersionLS = 0;
  uint32_t ProductVersionMS = 0, ProductVersionLS = 0;
  uint32_t FileFlagsMask = 0, FileFlags = 0;
  uint32_t FileOS = 0, FileType = 0, FileSubtype = 0;
  uint32_t FileDateMS = 0, FileDateLS = 0;
  // "\VarFileInfo\Translation": pairs of language and character set.
  std::vector<std::pair<uint16_t, uint16_t>> Translations;
  // String values by their full path, as "\StringFileInfo\040904B0\FileDescription".
  QMap<QString, QString> Strings;

  // The string at Path (compared without regard to case); false when it is missing.
  bool QueryString(const QString& Path, QString& Value) const;
};

// Where version records come from: true with the record of FileName, false when the file
// has none. Tests install a source of their own; an empty function restores the default,
// which knows the generated record of this module's file.
using TVersionInfoSource = std::function<bool(const QString& FileName, TVersionInfoBlock& Block)>;
void SetVersionInfoSource(TVersionInfoSource Source);

// The generated record of the module that contains this code.
TVersionInfoBlock ModuleVersionInfoBlock();

class TVersionRes : public TObject {
public:
  // Reads the record of the module that contains this code when AutoLoadModuleVersResource.
  TVersionRes();
  ~TVersionRes() override;

  // Reads the module's record (its file name is that of the module).
  void LoadModuleInfo();
  // Stores the name and reads the record at once (ReadVersionInfo).
  void SetFileName(const QString& Value);
  // Raises ENoVersionResource "No version info available" when the file has no record; the
  // values read before stay then.
  void ReadVersionInfo();

  // The string value "\StringFileInfo\<language><character set>\<Key>" (each as four
  // upper-case hexadecimal digits); empty when missing.
  QString VersionInfo(const QString& Key) const;
  QString FileDescription() const { return VersionInfo(QStringLiteral("FileDescription")); }
  // The pre-release flag (2) of the file flags.
  bool PreRelease() const { return (FFileFlags & 2u) != 0; }
  // "Version <maj>.<min>.<rel> build <bld>", followed by " Pre-Release" when set.
  QString VersionAsStr() const;

  const QString& FileName() const { return FFileName; }
  uint16_t Language() const { return FLanguage; }
  uint16_t CharacterSet() const { return FCharacterSet; }
  const QDateTime& FileDateTime() const { return FFileDateTime; }
  uint32_t FileFlags() const { return FFileFlags; }
  uint32_t FileOS() const { return FFileOS; }
  uint32_t FileSubType() const { return FFileSubType; }
  uint32_t FileType() const { return FFileType; }
  uint16_t FileVersionBld() const { return FFileVersionBld; }
  uint16_t FileVersionMaj() const { return FFileVersionMaj; }
  uint16_t FileVersionMin() const { return FFileVersionMin; }
  uint16_t FileVersionRel() const { return FFileVersionRel; }
  uint16_t ProductVersionBld() const { return FProductVersionBld; }
  uint16_t ProductVersionMaj() const { return FProductVersionMaj; }
  uint16_t ProductVersionMin() const { return FProductVersionMin; }
  uint16_t ProductVersionRel() const { return FProductVersionRel; }

private:
  void Decode();

  QString FFileName;
  uint16_t FLanguage = 0;
  uint16_t FCharacterSet = 0;
  QDateTime FFileDateTime;
  uint32_t FFileFlags = 0;
  uint32_t FFileOS = 0;
  uint32_t FFileSubType = 0;
  uint32_t FFileType = 0;
  uint16_t FFileVersionBld = 0, FFileVersionMaj = 0, FFileVersionMin = 0, FFileVersionRel = 0;
  uint16_t FProductVersionBld = 0, FProductVersionMaj = 0, FProductVersionMin = 0, FProductVersionRel = 0;
  std::unique_ptr<TVersionInfoBlock> pVersionInfo;
};

// The shared record of this module, created on first use.
TVersionRes& VersionResource();
// Frees the shared record (unit shutdown).
void FinalizeVersionResource();

// Installs the version record of a program: the module's record with the program's own file
// description, product name and copyright (as its version resource carries them), and, when
// Major and Minor are given, its own major and minor version (release and build stay). A shared
// record read before is dropped, so that the next VersionResource() reads the program's.
void InstallProgramVersionRecord(const QString& FileDescription, const QString& ProductName,
                                 const QString& Copyright, int Major = -1, int Minor = -1);

}  // namespace kyx
