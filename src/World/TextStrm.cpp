/*
 * Reads and writes text line by line over a string list, a single string, a growing buffer or a
 * program resource, and through filters that change lines on their way to another stream.
 * TTextStream builds the operations on whole texts from Reset, EndOfFile, ReadLine and WriteLine,
 * which derived classes supply. Filters hand these calls to their base stream. A reader calls
 * Reset, then ReadLine while EndOfFile is false. Operations that a stream cannot offer raise
 * EInvalidOperation.
 */
#include "World/TextStrm.h"

#include "Platform/Rtl/RtlExceptions.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.Exceptions.h"

#include <QFile>
#include <algorithm>

namespace kyx {

namespace {

const QString& SWriteNotSupported() {
  static const QString s = QStringLiteral("Write not supported on this device");
  return s;
}

[[noreturn]] void WriteNotSupported() { throw EInvalidOperation(SWriteNotSupported()); }

const QString kCrLf = QStringLiteral("\r\n");

// A static local is built on first use, so the setter can be called during static initialisation.
// It holds an empty function until one is set.
TTextStream::TCreateStreamFunc& CreateStreamFuncSlot() {
  static TTextStream::TCreateStreamFunc func;
  return func;
}

}  // namespace

// --- TTextStream ------------------------------------------------------------------------

TTextStream::~TTextStream() = default;

// Reads from the start and leaves the stream at its end. Each line gets a CR LF, so the result
// ends with one even if the source did not.
QString TTextStream::GetAsString() {
  Reset();
  QString result;
  while (!EndOfFile()) {
    result += ReadLine();
    result += kCrLf;
  }
  return result;
}

TTextEncoding TTextStream::GetEncoding() const { return FEncoding; }

int TTextStream::GetLineNr() const { return 0; }

// Only CR LF separates lines here; a lone CR or LF stays inside its line. "a\r\n\r\nb" writes "a",
// "" and "b", while a CR LF at the end adds no further empty line.
void TTextStream::SetAsString(const QString& Value) {
  Reset();
  const QStringView text(Value);
  qsizetype start = 0;
  for (;;) {
    const qsizetype brk = text.indexOf(kCrLf, start);
    if (brk < 0) {
      if (start < text.size()) WriteLine(text.mid(start).toString());
      break;
    }
    WriteLine(text.mid(start, brk - start).toString());
    start = brk + 2;
  }
}

void TTextStream::Write(const QString&) { WriteNotSupported(); }

void TTextStream::Close() {}

void TTextStream::NewLine() { WriteLine(QString()); }

void TTextStream::WriteLnFmt(QStringView Fmt, std::initializer_list<TVarRec> Args) {
  WriteLine(Format(Fmt, Args));
}

void TTextStream::WriteStrings(const TStrings& Strings) {
  for (int i = 0; i < Strings.Count(); ++i) WriteLine(Strings.Get(i));
}

// Unlike SetAsString, this writes from the present position and also breaks at a lone CR or LF.
void TTextStream::WriteTextLines(QStringView AText) {
  // The text ends at the first NUL, as a C string would.
  const qsizetype zero = AText.indexOf(QChar(u'\0'));
  if (zero >= 0) AText = AText.left(zero);
  qsizetype start = 0;
  qsizetype i = 0;
  while (i < AText.size()) {
    const QChar c = AText[i];
    if (c == u'\r' || c == u'\n') {
      WriteLine(AText.mid(start, i - start).toString());
      // Takes CR LF as one break; otherwise the LF would produce an extra empty line.
      if (c == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n') ++i;
      ++i;
      start = i;
    } else {
      ++i;
    }
  }
  // Written even when empty: "a\r\n" gives "a" and "", and an empty text gives one empty line.
  WriteLine(AText.mid(start).toString());
}

const TTextStream::TCreateStreamFunc& TTextStream::CreateStreamFunc() { return CreateStreamFuncSlot(); }

void TTextStream::SetCreateStreamFunc(TCreateStreamFunc Value) { CreateStreamFuncSlot() = std::move(Value); }

// --- TTextFilter ------------------------------------------------------------------------

TTextFilter::TTextFilter(TTextStream* ATextStream, bool AOwnsBase)
    : FOwnsBase(AOwnsBase), FTextStream(ATextStream) {}

// An owned base stream is deleted, so it must have been allocated with new and must not be deleted
// elsewhere.
TTextFilter::~TTextFilter() {
  if (FOwnsBase) delete FTextStream;
  FTextStream = nullptr;
}

// A base stream that is not owned stays open, since its owner may still be using it.
void TTextFilter::Close() {
  if (FOwnsBase && FTextStream) FTextStream->Close();
}

void TTextFilter::SetTextStream(TTextStream* Value) {
  // Without this check, setting an owned stream again would delete the stream just stored.
  if (Value == FTextStream) return;
  TTextStream* old = FTextStream;
  FTextStream = Value;
  if (FOwnsBase) delete old;
}

// Guards the forwarding calls against a filter whose base is null.
TTextStream& TTextFilter::Base() const {
  KYX_ASSERT(FTextStream != nullptr, "Text filter has no base stream");
  return *FTextStream;
}

bool TTextFilter::EndOfFile() { return Base().EndOfFile(); }
TTextEncoding TTextFilter::GetEncoding() const { return Base().GetEncoding(); }
int TTextFilter::GetLineNr() const { return Base().GetLineNr(); }
QString TTextFilter::ReadLine() { return Base().ReadLine(); }
void TTextFilter::Reset() { Base().Reset(); }
void TTextFilter::Write(const QString& S) { Base().Write(S); }
void TTextFilter::WriteLine(const QString& Line) { Base().WriteLine(Line); }

// --- TStringsText -----------------------------------------------------------------------

TStringsText::TStringsText(TStrings* AStrings, bool IsReadOnly) : FReadOnly(IsReadOnly) {
  KYX_ASSERT(AStrings != nullptr, "TStringsText needs a string list");
  AttachStrings(AStrings);
}

// Detaching ends the update begun on a writable list, so that list must still exist when the
// stream is destroyed.
TStringsText::~TStringsText() { AttachStrings(nullptr); }

void TStringsText::SetStrings(TStrings* Value) { AttachStrings(Value); }

// Keeps BeginUpdate and EndUpdate paired on each writable list: the old list is released before
// the new one is locked. Read-only streams leave the update state alone. Attaching the list
// already in place does nothing and keeps the position.
void TStringsText::AttachStrings(TStrings* Value) {
  if (Value == FStrings) return;
  if (!FReadOnly && FStrings) FStrings->EndUpdate();
  FStrings = Value;
  if (!FReadOnly && FStrings) FStrings->BeginUpdate();
  Reset();
}

TStrings& TStringsText::List() const {
  KYX_ASSERT(FStrings != nullptr, "TStringsText has no string list");
  return *FStrings;
}

void TStringsText::CheckWritable() const {
  if (FReadOnly) throw EInvalidOperation(QStringLiteral("Cannot write to read only strings"));
}

int TStringsText::GetLineNr() const { return FLineNr; }

// A detached stream counts as ended, so a reading loop stops before List would assert.
bool TStringsText::EndOfFile() { return FStrings == nullptr || FLineNr >= FStrings->Count(); }

QString TStringsText::ReadLine() {
  QString line = List().Get(FLineNr);
  ++FLineNr;
  return line;
}

void TStringsText::Reset() { FLineNr = 0; }

// Appends to the line at FLineNr without moving on, so repeated calls build up one line. At the
// end of the list the first call adds that line.
void TStringsText::Write(const QString& S) {
  CheckWritable();
  TStrings& list = List();
  if (FLineNr >= 0 && FLineNr < list.Count())
    list.Put(FLineNr, list.Get(FLineNr) + S);
  else
    list.Add(S);
}

// Replaces the line at FLineNr while inside the list and adds one at its end, then moves on.
// Writing after Reset therefore overwrites from the top.
void TStringsText::WriteLine(const QString& Line) {
  CheckWritable();
  TStrings& list = List();
  if (FLineNr >= 0 && FLineNr < list.Count())
    list.Put(FLineNr, Line);
  else
    list.Add(Line);
  ++FLineNr;
}

// --- TWrapFilter ------------------------------------------------------------------------

TWrapFilter::TWrapFilter(TTextStream* aTextStream, int aIndention, int aWrapWidth, bool aOwnsBase)
    : TTextFilter(aTextStream, aOwnsBase) {
  // The width must be set before the indention, which SetIndention limits to half of FWrapWidth.
  SetWrapWidth(aWrapWidth);
  SetIndention(aIndention);
  FWrapping = true;
  // A line may be broken after one of these characters, which then stays at the end of the upper
  // line.
  for (char c : {' ', '(', ',', ';'}) FDelimiters.set(static_cast<unsigned char>(c));
}

// Smaller widths are raised to MIN_WRAP_WIDTH, so zero and negative values are accepted too.
void TWrapFilter::SetWrapWidth(int Value) { FWrapWidth = std::max(Value, MIN_WRAP_WIDTH); }

void TWrapFilter::SetIndention(int Value) {
  if (Value <= 0)
    FIndention = 0;
  else
    FIndention = std::min(Value, FWrapWidth / 2);
}

// Wrapping needs the complete line, so partial writes are refused.
void TWrapFilter::Write(const QString&) { WriteNotSupported(); }

int TWrapFilter::FindBreakPos(const QString& NextLine, int IndentLen) const {
  // Positions are 1-based as in the algorithm: character I is NextLine[I - 1].
  const int len = static_cast<int>(NextLine.size());
  int top = std::min(FWrapWidth, len);
  if (!FPlainText) {
    // A break inside a "//" comment would put its tail on a new line without the slashes, so the
    // search starts before them.
    const int p = Pos(u"//", NextLine);
    if (p > 0) top = std::min(p - 1, top);
  }
  bool inStr = false;
  // The scan below runs leftwards, so the quotes to the right of top are counted first to learn
  // whether top lies inside a literal. The end of the line is taken as outside one.
  if (!FPlainText)
    for (int i = len; i > top; --i)
      if (NextLine[i - 1] == u'\'') inStr = !inStr;
  // Takes the rightmost delimiter that fits. Stopping above IndentLen means that each break uses
  // up at least one character beyond the indent; otherwise the remainder would not get shorter and
  // the loop in WriteLine would not end.
  for (int i = top; i > IndentLen; --i) {
    const QChar c = NextLine[i - 1];
    if (c == u'\'') inStr = !inStr;
    // FDelimiters is filled by single-byte codes, so wider characters are ruled out before the
    // lookup.
    if ((FPlainText || !inStr) && c.unicode() < 256 && FDelimiters.test(c.unicode())) return i;
  }
  // No usable delimiter: the line is kept whole, even though it exceeds the width.
  return len;
}

void TWrapFilter::WriteLine(const QString& Line) {
  // Lines that fit pass unchanged, trailing blanks included; only longer ones are trimmed.
  if (!FWrapping || Line.size() <= FWrapWidth) {
    Base().WriteLine(Line);
    return;
  }
  int lead = 0;
  while (lead < Line.size() && Line[lead] == u' ') ++lead;
  // Continuation lines repeat the line's own leading blanks plus FIndention: 4 blanks and an
  // indention of 2 give 6.
  const QString indentStr(lead + FIndention, QChar(u' '));
  QString nextLine = TrimRight(Line);
  if (nextLine.isEmpty()) {
    // A long line of blanks is still one (empty) line of output.
    Base().WriteLine(nextLine);
    return;
  }
  while (!nextLine.isEmpty()) {
    if (nextLine.size() <= FWrapWidth) {
      Base().WriteLine(nextLine);
      break;
    }
    const int breakPos = FindBreakPos(nextLine, static_cast<int>(indentStr.size()));
    Base().WriteLine(TrimRight(QStringView(nextLine).left(breakPos)));
    // FindBreakPos found no break, so everything has been written already.
    if (breakPos >= nextLine.size()) break;
    nextLine = indentStr + TrimLeft(QStringView(nextLine).mid(breakPos));
    if (nextLine.size() <= FWrapWidth) {
      Base().WriteLine(TrimRight(nextLine));
      break;
    }
  }
}

// --- TTextString ------------------------------------------------------------------------

TTextString::TTextString(const QString& AText) : FText(AText) {}

// Keeps the encoding from the load beside the text, so GetEncoding can report it.
std::unique_ptr<TTextString> TTextString::CreateFromFile(const QString& FileName) {
  TTextEncoding encoding = encodeAnsi;
  QString text = LoadStringFromFile(FileName, encoding);
  auto result = std::make_unique<TTextString>(text);
  result->FEncoding = encoding;
  return result;
}

QString TTextString::GetAsString() { return FText; }
TTextEncoding TTextString::GetEncoding() const { return FEncoding; }
int TTextString::GetLineNr() const { return FLineNr; }

void TTextString::SetText(const QString& Value) {
  FText = Value;
  Reset();
}

void TTextString::SetAsString(const QString& Value) { SetText(Value); }

// FPosition is 1-based: 1 is the first character, and the size plus 1 means the end.
void TTextString::Reset() {
  FLineNr = 0;
  FBadLineFeeds = false;
  FPosition = 1;
}

bool TTextString::EndOfFile() { return FPosition > FText.size(); }

// For "a\r\nb" the first call returns "a" and moves FPosition from 1 to 4; the second returns "b"
// and moves it to 5, past the size of 4. Reading at the end raises EReadError, so callers check
// EndOfFile first.
QString TTextString::ReadLine() {
  KYX_ASSERT(FPosition >= 1, "TTextString position below 1");
  const qsizetype len = FText.size();
  if (FPosition > len) throw EReadError(QStringLiteral("Read beyond end of text"));
  qsizetype i = FPosition - 1;
  const qsizetype start = i;
  while (i < len && FText[i] != u'\r' && FText[i] != u'\n') ++i;
  QString line = FText.mid(start, i - start);
  if (i < len) {
    if (FText[i] == u'\r' && i + 1 < len && FText[i + 1] == u'\n') {
      i += 2;
    } else {
      ++i;
      // A lone CR or LF ends a line too, but is remembered until the next Reset.
      FBadLineFeeds = true;
    }
  }
  FPosition = static_cast<int>(i) + 1;
  ++FLineNr;
  return line;
}

// Adds at the end of the text wherever reading had got to, and leaves the position there. Reset is
// needed before the text can be read.
void TTextString::Write(const QString& S) {
  FText += S;
  FPosition = static_cast<int>(FText.size()) + 1;
}

void TTextString::WriteLine(const QString& Line) {
  Write(Line + kCrLf);
  ++FLineNr;
}

// --- TBufListText -----------------------------------------------------------------------

TBufListText::TBufListText() : FStrings(1024) {}

// Doubling keeps the cost of repeated growth low; the minimum of 1 is needed because twice zero is
// still zero.
void TBufListText::Grow() { FStrings.resize(std::max<size_t>(FStrings.size() * 2, 1)); }

// Reads the buffer directly, because the inherited version would first call Reset, which drops the
// lines. The first pass adds 2 per line for CR LF, so the result is allocated once.
QString TBufListText::GetAsString() {
  qsizetype total = 0;
  for (int i = 0; i < FCount; ++i) total += FStrings[i].size() + 2;
  QString result;
  result.reserve(total);
  for (int i = 0; i < FCount; ++i) {
    result += FStrings[i];
    result += kCrLf;
  }
  return result;
}

int TBufListText::GetLineNr() const { return FCount; }
bool TBufListText::EndOfFile() { return true; }
QString TBufListText::ReadLine() { throw EInvalidOperation(QStringLiteral("read not supported")); }
// Only the count is cleared. The slots stay allocated and are overwritten by later lines, so
// nothing may read at or beyond FCount.
void TBufListText::Reset() { FCount = 0; }

void TBufListText::Write(const QString& S) {
  // With no line yet, the slot may still hold text from before a Reset, so it is assigned and not
  // appended to.
  if (FCount == 0) {
    if (FStrings.empty()) Grow();
    FStrings[0] = S;
    FCount = 1;
  } else {
    FStrings[FCount - 1] += S;
  }
}

void TBufListText::WriteLine(const QString& S) {
  if (FCount >= static_cast<int>(FStrings.size())) Grow();
  FStrings[FCount] = S;
  ++FCount;
}

// --- TOptimalFillFilter -----------------------------------------------------------------

TOptimalFillFilter::TOptimalFillFilter(TTextStream* ATextStream, int ATabWidth, bool AUseTabs)
    : TTextFilter(ATextStream, false), FUseTabs(AUseTabs) {
  SetTabWidth(ATabWidth);
}

// At least 1, so the tab helpers never get a zero or negative width.
void TOptimalFillFilter::SetTabWidth(int Value) { FTabWidth = std::max(Value, 1); }

// Applied both when reading and when writing. Leading tabs are expanded in either case;
// OptimalFillTabs then works on that result only when FUseTabs is set.
QString TOptimalFillFilter::Fill(const QString& Line) const {
  QString result = ExpandLeadingTabs(Line, FTabWidth);
  if (FUseTabs) result = OptimalFillTabs(result, FTabWidth);
  return result;
}

QString TOptimalFillFilter::ReadLine() { return Fill(Base().ReadLine()); }
void TOptimalFillFilter::Write(const QString&) { WriteNotSupported(); }
void TOptimalFillFilter::WriteLine(const QString& Line) { Base().WriteLine(Fill(Line)); }

// --- TResourceTextStream ----------------------------------------------------------------

QString TResourceTextStream::ResourcePath(const QString& ResourceName) {
  // Resources are looked up in the Qt resource system under this prefix, so they must be
  // registered with it.
  return QStringLiteral(":/rcdata/") + ResourceName;
}

TResourceTextStream::TResourceTextStream(const QString& ResourceName) {
  QFile resource(ResourcePath(ResourceName));
  // An empty name is refused before an attempt to open the bare prefix.
  if (ResourceName.isEmpty() || !resource.open(QIODevice::ReadOnly))
    throw EResNotFound(Format(u"Resource %s not found", {ResourceName}));
  QString text;
  TTextEncoding encoding = encodeAnsi;
  if (!LoadStringFromStream(resource, text, encoding)) RaiseEncodingError();
  FEncoding = encoding;
  // The whole text is loaded here, so the resource can be closed when the constructor ends;
  // reading then runs on FTextString.
  FTextString = std::make_unique<TTextString>(text);
}

TResourceTextStream::~TResourceTextStream() = default;

QString TResourceTextStream::GetAsString() { return FTextString->GetAsString(); }
int TResourceTextStream::GetLineNr() const { return FTextString->GetLineNr(); }
// Raises at once, whereas the inherited version would first reset the reading position.
void TResourceTextStream::SetAsString(const QString&) { WriteNotSupported(); }
bool TResourceTextStream::EndOfFile() { return FTextString->EndOfFile(); }
QString TResourceTextStream::ReadLine() { return FTextString->ReadLine(); }
void TResourceTextStream::Reset() { FTextString->Reset(); }
void TResourceTextStream::Write(const QString&) { WriteNotSupported(); }
void TResourceTextStream::WriteLine(const QString&) { WriteNotSupported(); }

}  // namespace kyx
