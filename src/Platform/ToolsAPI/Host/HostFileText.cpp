/*
 * Turns file bytes into the UTF-8 text of a buffer and back. Decoding tries the marks, then plain
 * UTF-8, then Latin-1, and reports its choice in Encoding. That value has to be kept with the text
 * and passed to EncodeFileText, which adds the mark again.
 */
#include "Platform/ToolsAPI/Host/HostFileText.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace kyx::ota::host {

namespace {

const QByteArray Utf8Mark("\xEF\xBB\xBF", 3);
const QByteArray Utf16LEMark("\xFF\xFE", 2);
const QByteArray Utf16BEMark("\xFE\xFF", 2);

// Decodes Data with Kind; false when Data is not valid in it.
bool Decode(const QByteArray& Data, QStringConverter::Encoding Kind, QString& Text) {
  // Stateless makes a sequence cut off at the end an error instead of input held back for a later
  // call.
  QStringDecoder Decoder(Kind, QStringConverter::Flag::Stateless);
  Text = Decoder.decode(Data);
  return !Decoder.hasError();
}

}  // namespace

std::string DecodeFileText(const QByteArray& Data, TFileEncoding& Encoding) {
  QString Text;
  if (Data.startsWith(Utf8Mark) && Decode(Data.mid(3), QStringConverter::Utf8, Text)) {
    Encoding = TFileEncoding::Utf8Bom;
    // Data is UTF-8 already, so the decoded Text has served as the validity check alone.
    return Data.mid(3).toStdString();
  }
  // An odd size cannot hold whole 16-bit units; such a file falls through to Latin-1, since FF is
  // never valid UTF-8.
  if (Data.startsWith(Utf16LEMark) && Data.size() % 2 == 0 && Decode(Data.mid(2), QStringConverter::Utf16LE, Text)) {
    Encoding = TFileEncoding::Utf16LE;
    return Text.toStdString();
  }
  if (Data.startsWith(Utf16BEMark) && Data.size() % 2 == 0 && Decode(Data.mid(2), QStringConverter::Utf16BE, Text)) {
    Encoding = TFileEncoding::Utf16BE;
    return Text.toStdString();
  }
  if (Decode(Data, QStringConverter::Utf8, Text)) {
    Encoding = TFileEncoding::Utf8;
    return Data.toStdString();
  }
  // Cannot fail: byte E9 becomes U+00E9, stored as C3 A9, and is written back as E9.
  Encoding = TFileEncoding::Latin1;
  return QString::fromLatin1(Data).toStdString();
}

bool EncodeFileText(const std::string& Text, TFileEncoding Encoding, QByteArray& Data) {
  Data.clear();
  switch (Encoding) {
    case TFileEncoding::Utf8:
      Data = QByteArray::fromStdString(Text);
      return true;
    case TFileEncoding::Utf8Bom:
      Data = Utf8Mark + QByteArray::fromStdString(Text);
      return true;
    case TFileEncoding::Utf16LE:
    case TFileEncoding::Utf16BE: {
      const bool Little = Encoding == TFileEncoding::Utf16LE;
      QStringEncoder Encoder(Little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
      Data = (Little ? Utf16LEMark : Utf16BEMark) + QByteArray(Encoder.encode(QString::fromStdString(Text)));
      return true;
    }
    case TFileEncoding::Latin1: {
      const QString Decoded = QString::fromStdString(Text);
      // Checked first because toLatin1 would replace such characters without reporting it.
      for (const QChar C : Decoded)
        if (C.unicode() > 0xFF) return false;
      Data = Decoded.toLatin1();
      return true;
    }
  }
  return false;
}

bool ReadFileText(const QString& FileName, std::string& Text, TFileEncoding& Encoding) {
  QFile File(FileName);
  if (!File.open(QIODevice::ReadOnly)) return false;
  const QByteArray Data = File.readAll();
  // readAll returns what it got even after an error, so the error state is asked separately.
  if (File.error() != QFileDevice::NoError) return false;
  Text = DecodeFileText(Data, Encoding);
  return true;
}

}  // namespace kyx::ota::host
