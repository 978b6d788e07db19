/*
 * Turns a parameter list into clipboard data and back. Copying encodes the text through
 * ParamsClipBlock. Pasting reverses that through BlockText, SplitLines and ParameterTextOf, or
 * takes plain text once the user confirms. Both directions get the format name from
 * ParamsClipFormat, whose empty result switches the block off when copying and makes pasting do
 * nothing. No state is kept between calls, and the target list is touched only by the last step of
 * a paste.
 */
#include "Wizards/ParamListClipbrd.h"

#include "Engine/ParamLists.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Clipbrd.h"
#include "World/DataTyp.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include <QStringList>
#include <QStringView>

namespace kyx {

namespace {

const QString LanguagePrefix = QStringLiteral("//Language=");
const QString LineBreak = QStringLiteral("\r\n");

[[noreturn]] void InvalidFormat() { throw EKvToolsException(QStringLiteral("Invalid parameter format")); }

// The text of a block: UTF-16LE up to the terminating zero character (all of it without one).
QString BlockText(const QByteArray& Block) {
  // Each character takes two bytes, so an odd length cannot be a whole block.
  if (Block.size() % 2 != 0) InvalidFormat();
  QString text;
  text.reserve(Block.size() / 2);
  for (qsizetype i = 0; i + 1 < Block.size(); i += 2) {
    // The uchar casts stop bytes from 0x80 up being sign-extended, which would spoil the other
    // half of the character.
    const char16_t c = char16_t(uchar(Block[i]) | (uchar(Block[i + 1]) << 8));
    if (c == 0) break;
    text.append(QChar(c));
  }
  return text;
}

// The lines of a text as a string list splits them: CR LF, LF or CR end a line, and a final
// line break opens no further line.
QStringList SplitLines(const QString& Text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    if (Text[i] != u'\r' && Text[i] != u'\n') continue;
    lines.append(Text.mid(start, i - start));
    // Steps over the LF of a CR LF pair, which would otherwise add an empty line.
    if (Text[i] == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < Text.size()) lines.append(Text.mid(start));
  return lines;
}

// The parameter text of a block for a list of Language.
QString ParameterTextOf(const QByteArray& Block, TSourceLanguageKind Language) {
  const QStringList lines = SplitLines(BlockText(Block));
  // An empty parameter text still passes: its block ends in two CR LF pairs, which split into the
  // language line and one empty line. A line break inside the text would give a third line and be
  // refused.
  if (lines.size() != 2 || !lines[0].startsWith(LanguagePrefix)) InvalidFormat();
  const QString languageName = lines[0].mid(LanguagePrefix.size());
  if (StrToSourceLanguage(languageName) != Language)
    throw EKvToolsException(QStringLiteral("Cannot convert %1 parameters to %2").arg(languageName, SourceLanguageName(Language)));
  return lines[1];
}

}  // namespace

QString ParamsClipFormat(TSourceLanguageKind Language) {
  return Language == lanPascal ? QString::fromLatin1(ParamsClipMimeType) : QString();
}

QByteArray ParamsClipBlock(TSourceLanguageKind Language, const QString& ParamText) {
  const QString text = LanguagePrefix + SourceLanguageName(Language) + LineBreak + ParamText + LineBreak;
  QByteArray block;
  block.reserve((text.size() + 1) * 2);
  for (const QChar c : text) {
    // Low byte first, as BlockText reads it: U+0416 is stored as 16 04.
    block.append(char(c.unicode() & 0xFF));
    block.append(char(c.unicode() >> 8));
  }
  block.append(2, '\0');
  return block;
}

void CopyParametersToClipboard(const TParamList& Params) {
  const QString text = Params.Text();
  const QString format = ParamsClipFormat(Params.Language());
  if (format.isEmpty())
    Clipboard().SetText(text);
  else
    Clipboard().SetTextAndData(text, format, ParamsClipBlock(Params.Language(), text));
}

bool HasParametersOnClipboard(TSourceLanguageKind Language) {
  const QString format = ParamsClipFormat(Language);
  return !format.isEmpty() && (Clipboard().HasFormat(format) || Clipboard().HasText());
}

void PasteParametersFromClipboard(TParamList& Params) {
  const TSourceLanguageKind language = Params.Language();
  if (!HasParametersOnClipboard(language)) return;
  const QString format = ParamsClipFormat(language);
  QString text;
  if (Clipboard().HasFormat(format)) {
    text = ParameterTextOf(Clipboard().GetData(format), language);
  } else {
    text = Clipboard().GetText();
    // Declining leaves through Abort, before SetText can change the list.
    if (!TMessageDlg::ConfirmOKCancel(
            nullptr, QStringLiteral("Paste plain text as %1 parameter list?").arg(SourceLanguageName(language))))
      Abort();
  }
  Params.SetText(text);
}

}  // namespace kyx
