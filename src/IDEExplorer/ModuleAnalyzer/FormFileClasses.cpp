#include "IDEExplorer/ModuleAnalyzer/FormFileClasses.h"

#include "Platform/Rtl/IniFiles.h"
#include "Platform/Rtl/SysUtils.h"

#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <optional>

namespace kyx {

namespace {

// The filer flags of an object header (high nibble 0xF marks the flags byte).
constexpr uint8_t ffInherited = 1;
constexpr uint8_t ffChildPos = 2;
constexpr uint8_t ffInline = 4;
// Value types of the child position.
constexpr uint8_t vaInt8 = 2;
constexpr uint8_t vaInt16 = 3;
constexpr uint8_t vaInt32 = 4;

// A cursor over bytes that never reads past their end.
class TByteCursor {
public:
  explicit TByteCursor(const QByteArray& ABytes) : FBytes(ABytes) {}
  bool Byte(uint8_t& Value) {
    if (FPos >= FBytes.size()) return false;
    Value = static_cast<uint8_t>(FBytes[FPos++]);
    return true;
  }
  bool Bytes(qsizetype Count, QByteArray& Value) {
    if (Count < 0 || Count > FBytes.size() - FPos) return false;
    Value = FBytes.mid(FPos, Count);
    FPos += Count;
    return true;
  }
  bool Skip(qsizetype Count) {
    if (Count < 0 || Count > FBytes.size() - FPos) return false;
    FPos += Count;
    return true;
  }
  bool AtSignature() const { return FBytes.size() - FPos >= 4 && FBytes.mid(FPos, 4) == "TPF0"; }
  // A length-prefixed string (UTF-8 when valid, else Windows-1252).
  bool ShortString(QString& Value) {
    uint8_t length = 0;
    QByteArray bytes;
    if (!Byte(length) || !Bytes(length, bytes)) return false;
    Value = AnsiBytesToString(bytes);
    return true;
  }
  // A little-endian signed integer of Size bytes.
  bool Integer(int Size, int32_t& Value) {
    QByteArray bytes;
    if (!Bytes(Size, bytes)) return false;
    uint32_t v = 0;
    for (int i = Size - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[i]);
    if (Size == 1) Value = static_cast<int8_t>(v);
    else if (Size == 2) Value = static_cast<int16_t>(v);
    else Value = static_cast<int32_t>(v);
    return true;
  }

private:
  const QByteArray& FBytes;
  qsizetype FPos = 0;
};

// Skips the 16-bit resource header: FF, the type 10 (RCDATA), a zero-terminated name, the
// flags word and the size.
bool SkipResourceHeader(TByteCursor& C) {
  uint8_t b = 0;
  QByteArray type;
  if (!C.Byte(b) || b != 0xFF || !C.Bytes(2, type) || type != QByteArray("\x0A\x00", 2)) return false;
  do {
    if (!C.Byte(b)) return false;
  } while (b != 0);
  return C.Skip(2 + 4);
}

// The first line of the text form of a binary form, or nothing when the header is cut short
// or damaged.
std::optional<QString> BinaryFirstLine(TByteCursor& C) {
  if (!C.Skip(4)) return std::nullopt;  // "TPF0"
  uint8_t flags = 0;
  int32_t position = 0;
  uint8_t b = 0;
  TByteCursor probe = C;
  if (!probe.Byte(b)) return std::nullopt;
  if ((b & 0xF0) == 0xF0) {
    C.Byte(b);
    flags = b & 0x0F;
    if (flags & ffChildPos) {
      uint8_t type = 0;
      if (!C.Byte(type)) return std::nullopt;
      const int size = type == vaInt8 ? 1 : type == vaInt16 ? 2 : type == vaInt32 ? 4 : 0;
      if (size == 0 || !C.Integer(size, position)) return std::nullopt;
    }
  }
  QString className;
  QString objectName;
  if (!C.ShortString(className) || !C.ShortString(objectName)) return std::nullopt;
  QString line = (flags & ffInherited) ? QStringLiteral("inherited ") : (flags & ffInline) ? QStringLiteral("inline ") : QStringLiteral("object ");
  if (!objectName.isEmpty()) line += objectName + QStringLiteral(": ");
  line += className;
  if (flags & ffChildPos) line += QStringLiteral(" [") + QString::number(position) + u']';
  return line;
}

// The class named on a first line: the trimmed text after its first ":".
QString ClassOfFirstLine(QStringView Line) {
  const qsizetype colon = Line.indexOf(u':');
  if (colon < 0) return {};
  return Trim(Line.mid(colon + 1));
}

}  // namespace

QString FormClassFromBytes(const QByteArray& Bytes) {
  TByteCursor cursor(Bytes);
  if (!Bytes.isEmpty() && static_cast<uint8_t>(Bytes[0]) == 0xFF) {
    TByteCursor behind = cursor;
    if (SkipResourceHeader(behind) && behind.AtSignature()) {
      const auto line = BinaryFirstLine(behind);
      return line ? ClassOfFirstLine(*line) : QString();
    }
  } else if (cursor.AtSignature()) {
    const auto line = BinaryFirstLine(cursor);
    return line ? ClassOfFirstLine(*line) : QString();
  }
  // Not a binary form: the text as it is.
  const QString text = DecodeTextFileBytes(Bytes);
  qsizetype end = 0;
  while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
  if (end == text.size()) return {};
  return ClassOfFirstLine(QStringView(text).left(end));
}

QString ReadFormClassName(const QString& FormFile) {
  if (FormFile.isEmpty() || !QFileInfo(FormFile).isFile()) return {};
  QFile file(FormFile);
  if (!file.open(QIODevice::ReadOnly))
    throw EFileStreamError(Format(u"Cannot open file \"%s\". %s", {FormFile, file.errorString()}));
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw EFileStreamError(Format(u"Cannot read file \"%s\". %s", {FormFile, file.errorString()}));
  return FormClassFromBytes(bytes);
}

}  // namespace kyx
