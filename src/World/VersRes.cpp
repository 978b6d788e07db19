/*
 * Obtains the raw version record of a file from a replaceable source and unpacks it into numbers,
 * flags and a translation, which in turn selects the table for string lookups. Setting a file name
 * triggers the read, and decoding follows when the source finds a record. The source and the
 * shared record are process-wide state, so a new source affects the shared record after that
 * record has been dropped and created again.
 */
#include "World/VersRes.h"

#include "World/FileUtil.h"

#include "KyxVersion.h"

#include <QFileInfo>

namespace kyx {

// Consulted in the constructor alone; changing it later does not affect existing objects.
bool AutoLoadModuleVersResource = true;

namespace {

const QString SNoVersionInfo = QStringLiteral("No version info available");
const QString SVersionFormat = QStringLiteral("Version %d.%d.%d build %d");
const QString SPreRelease = QStringLiteral("Pre-Release");

// An empty function here stands for the built-in source; ReadVersionInfo makes that choice at each
// read.
TVersionInfoSource& VersionInfoSource() {
  static TVersionInfoSource source;
  return source;
}

std::unique_ptr<TVersionRes>& SharedVersionResource() {
  static std::unique_ptr<TVersionRes> instance;
  return instance;
}

// Compares the paths after links and relative parts are resolved. Both files must exist, because a
// missing file has an empty canonical path and two different missing files would compare as equal.
bool SameFile(const QString& A, const QString& B) {
  const QFileInfo a(A), b(B);
  if (!a.exists() || !b.exists()) return false;
  return a.canonicalFilePath() == b.canonicalFilePath();
}

// The default source: the generated record for this module's file, nothing for others.
bool ReadBuiltInVersionInfo(const QString& FileName, TVersionInfoBlock& Block) {
  if (!SameFile(FileName, GetModuleFileNameStr())) return false;
  Block = ModuleVersionInfoBlock();
  return true;
}

// A millisecond is 10000 ticks: 864000000000 ticks give 86400000 ms, which is 1601-01-02 00:00.
// Zero in both halves gives the epoch itself, and fractions of a millisecond are cut off.
QDateTime FileTimeToDateTime(uint32_t High, uint32_t Low) {
  // 100-nanosecond intervals since 1601-01-01, taken as they are (no time-zone adjustment).
  const uint64_t ticks = (static_cast<uint64_t>(High) << 32) | Low;
  const QDateTime epoch(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC);
  return epoch.addMSecs(static_cast<qint64>(ticks / 10000));
}

}  // namespace

// The map's own lookup respects case, so the keys are scanned one by one. Value is left untouched
// when nothing matches.
bool TVersionInfoBlock::QueryString(const QString& Path, QString& Value) const {
  for (auto it = Strings.cbegin(); it != Strings.cend(); ++it) {
    if (SameText(it.key(), Path)) {
      Value = it.value();
      return true;
    }
  }
  return false;
}

void SetVersionInfoSource(TVersionInfoSource Source) { VersionInfoSource() = std::move(Source); }

TVersionInfoBlock ModuleVersionInfoBlock() {
  TVersionInfoBlock block;
  block.HasFixedInfo = true;
  // Two 16-bit numbers share one 32-bit field, the first in the high half: 2 and 5 give
  // 0x00020005. Decode() splits them the same way.
  block.FileVersionMS = (uint32_t{KYX_VERSION_MAJOR} << 16) | uint32_t{KYX_VERSION_MINOR};
  block.FileVersionLS = (uint32_t{KYX_VERSION_RELEASE} << 16) | uint32_t{KYX_VERSION_BUILD};
  block.ProductVersionMS = block.FileVersionMS;
  block.ProductVersionLS = block.FileVersionLS;
  block.FileFlagsMask = 0x3F;
  block.FileFlags = KYX_VERSION_FILEFLAGS;
  block.Translations.push_back({KYX_VERSION_LANGUAGE, KYX_VERSION_CHARSET});
  // The table name has to agree with the translation pushed above, since VersionInfo() builds its
  // path from that pair: 0x0409 and 0x04B0 give "040904B0".
  const QString table = IntToHex(KYX_VERSION_LANGUAGE, 4) + IntToHex(KYX_VERSION_CHARSET, 4);
  const QString version = QStringLiteral("%1.%2.%3.%4")
                              .arg(KYX_VERSION_MAJOR)
                              .arg(KYX_VERSION_MINOR)
                              .arg(KYX_VERSION_RELEASE)
                              .arg(KYX_VERSION_BUILD);
  const QString prefix = QStringLiteral("\\StringFileInfo\\") + table + u'\\';
  block.Strings.insert(prefix + QStringLiteral("FileDescription"), QString::fromUtf16(KYX_VERSION_DESCRIPTION));
  block.Strings.insert(prefix + QStringLiteral("ProductName"), QStringLiteral("Kyx"));
  block.Strings.insert(prefix + QStringLiteral("FileVersion"), version);
  block.Strings.insert(prefix + QStringLiteral("ProductVersion"), version);
  return block;
}

// With automatic loading on, a missing record raises ENoVersionResource out of the constructor and
// no object comes into being.
TVersionRes::TVersionRes() {
  if (AutoLoadModuleVersResource) LoadModuleInfo();
}

TVersionRes::~TVersionRes() = default;

void TVersionRes::LoadModuleInfo() { SetFileName(GetModuleFileNameStr()); }

// The name is stored before the read because the read takes it from the field; it stays stored
// even when the read raises.
void TVersionRes::SetFileName(const QString& Value) {
  FFileName = Value;
  ReadVersionInfo();
}

void TVersionRes::ReadVersionInfo() {
  // The source fills a separate block, so a failed read leaves the record held so far intact.
  auto block = std::make_unique<TVersionInfoBlock>();
  const TVersionInfoSource& source = VersionInfoSource();
  const bool found = source ? source(FFileName, *block) : ReadBuiltInVersionInfo(FFileName, *block);
  if (!found) throw ENoVersionResource(SNoVersionInfo);
  pVersionInfo = std::move(block);
  Decode();
}

// Copies just the parts the record has. On a second read, fields of an absent part keep the values
// of the record before.
void TVersionRes::Decode() {
  const TVersionInfoBlock& b = *pVersionInfo;
  if (b.HasFixedInfo) {
    FFileVersionMaj = static_cast<uint16_t>(b.FileVersionMS >> 16);
    FFileVersionMin = static_cast<uint16_t>(b.FileVersionMS & 0xFFFF);
    FFileVersionRel = static_cast<uint16_t>(b.FileVersionLS >> 16);
    FFileVersionBld = static_cast<uint16_t>(b.FileVersionLS & 0xFFFF);
    FProductVersionMaj = static_cast<uint16_t>(b.ProductVersionMS >> 16);
    FProductVersionMin = static_cast<uint16_t>(b.ProductVersionMS & 0xFFFF);
    FProductVersionRel = static_cast<uint16_t>(b.ProductVersionLS >> 16);
    FProductVersionBld = static_cast<uint16_t>(b.ProductVersionLS & 0xFFFF);
    FFileOS = b.FileOS;
    FFileType = b.FileType;
    FFileSubType = b.FileSubtype;
    // The mask tells which flag bits are valid: flags 0x42 under mask 0x3F leave 0x02, which
    // PreRelease() reports as set.
    FFileFlags = b.FileFlags & b.FileFlagsMask;
    FFileDateTime = FileTimeToDateTime(b.FileDateMS, b.FileDateLS);
  }
  // The first translation decides which string table VersionInfo() searches; further ones are
  // ignored.
  if (!b.Translations.empty()) {
    FLanguage = b.Translations.front().first;
    FCharacterSet = b.Translations.front().second;
  }
}

QString TVersionRes::VersionInfo(const QString& Key) const {
  if (!pVersionInfo) return {};
  const QString path = Format(u"\\StringFileInfo\\%s%s\\%s",
                              {IntToHex(FLanguage, 4), IntToHex(FCharacterSet, 4), Key});
  QString value;
  return pVersionInfo->QueryString(path, value) ? value : QString();
}

// Versions 1, 2, 3 and 4 with the flag set give "Version 1.2.3 build 4 Pre-Release".
QString TVersionRes::VersionAsStr() const {
  QString result = Format(SVersionFormat, {int{FFileVersionMaj}, int{FFileVersionMin}, int{FFileVersionRel},
                                           int{FFileVersionBld}});
  if (PreRelease()) result += u' ' + SPreRelease;
  return result;
}

TVersionRes& VersionResource() {
  std::unique_ptr<TVersionRes>& instance = SharedVersionResource();
  // When the constructor raises, the pointer stays null and the next call tries again.
  if (!instance) instance = std::make_unique<TVersionRes>();
  return *instance;
}

// References obtained from VersionResource() earlier become invalid here.
void FinalizeVersionResource() { SharedVersionResource().reset(); }

void InstallProgramVersionRecord(const QString& FileDescription, const QString& ProductName,
                                 const QString& Copyright, int Major, int Minor) {
  // The texts and numbers are captured by copy, because the source runs long after this call has
  // returned.
  SetVersionInfoSource([=](const QString& FileName, TVersionInfoBlock& Block) {
    const QFileInfo file(FileName);
    const QFileInfo module(GetModuleFileNameStr());
    if (!file.exists() || file.canonicalFilePath() != module.canonicalFilePath()) return false;
    Block = ModuleVersionInfoBlock();
    // Both numbers must be non-negative to take effect; 3 and 1 give 0x00030001. The low halves,
    // release and build, are not touched.
    if (Major >= 0 && Minor >= 0) {
      const uint32_t high = (uint32_t(Major) << 16) | uint32_t(Minor & 0xFFFF);
      Block.FileVersionMS = high;
      Block.ProductVersionMS = high;
    }
    QString prefix;
    for (auto it = Block.Strings.begin(); it != Block.Strings.end(); ++it) {
      if (it.key().endsWith(QStringLiteral("\\FileDescription"), Qt::CaseInsensitive)) {
        it.value() = FileDescription;
        prefix = it.key().chopped(QStringLiteral("FileDescription").size());
      } else if (it.key().endsWith(QStringLiteral("\\ProductName"), Qt::CaseInsensitive)) {
        it.value() = ProductName;
      }
    }
    // Inserted after the loop, so the map does not grow while it is being iterated.
    if (!prefix.isEmpty()) Block.Strings.insert(prefix + QStringLiteral("LegalCopyright"), Copyright);
    return true;
  });
  FinalizeVersionResource();
}

}  // namespace kyx
