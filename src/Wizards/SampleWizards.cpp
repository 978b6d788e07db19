/*
 * Rewrites the text of the module in the editor through one frame, TTextWizard::Run: it calls
 * Prepare, opens the edit batch, copies the buffer into a string list, hands that to Transform and
 * writes it back if it differs. The white-space rules first get flags from MultiLineStringLines,
 * so that text inside multi-line strings keeps its blanks and tabs. Reserved words are found by a
 * tokenizer and overwritten at equal length, which keeps lines and columns in step. The
 * reserved-word options exist from InitializeSampleWizards to FinalizeSampleWizards, and the
 * wizard that uses them needs them to run.
 */
#include "Wizards/SampleWizards.h"

#include "Editing/EditSynchronizers.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/SourceLanguages.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Rtl/Types.h"
#include "Platform/Rtl/TypInfo.h"
#include "Platform/Vcl/Forms.h"
#include "World/ClassEx.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.Exceptions.h"
#include "World/PropInfo.h"

#include <QStringView>
#include <algorithm>
#include <array>
#include <bitset>
#include <memory>
#include <mutex>
#include <optional>

namespace kyx {

namespace {

const QString SNothingSelected = QStringLiteral("Nothing selected");
// CodeLineToString puts this break between pieces and TCodeToStringWizard::Transform splits on it
// again, so both must keep using the same constant.
const QString LiteralLineBreak = QStringLiteral("\r\n");

// Empty until InitializeSampleWizards fills it, and empty again after FinalizeSampleWizards.
std::unique_ptr<TResWordFmtOptions>& ResWordFmtOptionsInstance() {
  static std::unique_ptr<TResWordFmtOptions> options;
  return options;
}

bool IsBlank(QChar C) { return C.unicode() <= 32; }

// An empty line counts as white space only, since all_of is true for an empty range.
bool IsWhiteSpaceOnly(const QString& Line) {
  return std::all_of(Line.cbegin(), Line.cend(), [](QChar C) { return IsBlank(C); });
}

// A Pascal tokenizer over Lines that reads multi-line strings as one token and unreadable
// text as an error token, so that no text makes it stop.
std::unique_ptr<TPascalTokenizer> TextTokenizer(const TStrings& Lines) {
  std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create();
  tokenizer->SetUseErrorToken(true);
  tokenizer->SetMultiLineStrings(true);
  tokenizer->SetUseIdentEscape(true);
  tokenizer->LoadCode(&Lines);
  return tokenizer;
}

// Protected is indexed by line number. It still fits after each removal because lines go from the
// end only, and the first protected or unremovable line stops the loop.
void RemoveTrailingLines(QStringList& Lines, const std::vector<bool>& Protected, bool (*Removable)(const QString&)) {
  while (!Lines.isEmpty()) {
    const qsizetype last = Lines.size() - 1;
    if ((last < static_cast<qsizetype>(Protected.size()) && Protected[last]) || !Removable(Lines[last])) break;
    Lines.removeLast();
  }
}

bool IsEmptyLine(const QString& Line) { return Line.isEmpty(); }

QString StyledWord(QStringView Word, TReservedWordStyle Style) {
  switch (Style) {
    case rwsUpper:
      return Word.toString().toUpper();
    case rwsFirstCapital: {
      QString s = Word.toString().toLower();
      if (!s.isEmpty()) s[0] = s[0].toUpper();
      return s;
    }
    case rwsLower:
    default:
      return Word.toString().toLower();
  }
}

// Splits Text into lines, as the edit buffer does (CR LF, CR or LF), keeping each line's
// break (a view of Text) so that the text can be put together again exactly.
void SplitKeepingBreaks(const QString& Text, QStringList& Lines, std::vector<QStringView>& Breaks) {
  // Lines and Breaks grow in pairs: "a\r\nb" gives the lines "a" and "b" with the breaks CR LF and
  // an empty one. A text that ends in a break gets no extra empty line. The views are valid only
  // as long as Text lives unchanged.
  qsizetype start = 0;
  const qsizetype n = Text.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = Text[i];
    if (c == u'\r' || c == u'\n') {
      Lines.append(Text.mid(start, i - start));
      // CR LF must be taken as one break of two characters; taken singly, the LF would add an
      // empty line.
      const qsizetype breakLength = (c == u'\r' && i + 1 < n && Text[i + 1] == u'\n') ? 2 : 1;
      Breaks.push_back(QStringView(Text).mid(i, breakLength));
      i += breakLength;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < n) {
    Lines.append(Text.mid(start));
    Breaks.emplace_back();
  }
}

char16_t FoldAscii(char16_t C) { return (C >= u'A' && C <= u'Z') ? char16_t(C + (u'a' - u'A')) : C; }

// The lengths and first units (ASCII letters folded) of a language's reserved words. The list
// finds a word only when it compares equal unit by unit (with or without regard to case), so
// a token that no reserved word shares both with is none: most identifiers are passed over
// without a look-up.
class TReservedWordFilter {
public:
  explicit TReservedWordFilter(const TStrings& Words) {
    for (int i = 0; i < Words.Count(); ++i) {
      const QString word = Words.Get(i);
      // A word that does not fit the table switches the filter off, so that every token goes on to
      // the real look-up and no reserved word is missed.
      if (word.isEmpty() || word.size() >= MaxLength) {
        FEveryToken = true;
        continue;
      }
      const char16_t first = word.front().unicode();
      TLength& length = FLengths[static_cast<size_t>(word.size())];
      length.Any = true;
      if (first < 0x80)
        length.Starts.set(FoldAscii(first));
      else
        length.EveryStart = true;
    }
  }

  // False when Token cannot be a reserved word.
  bool MayBeReserved(QStringView Token) const {
    if (FEveryToken) return true;
    if (Token.isEmpty() || Token.size() >= MaxLength) return false;
    const TLength& length = FLengths[static_cast<size_t>(Token.size())];
    const char16_t first = Token.front().unicode();
    // Case folding can map a character beyond ASCII to an ASCII letter, as the Kelvin sign to "k".
    // Such a first character is therefore judged by length alone, and so is each token of a length
    // at which some word starts beyond ASCII.
    if (first >= 0x80 || length.EveryStart) return length.Any;
    return length.Starts.test(FoldAscii(first));
  }

private:
  // An exclusive bound: the table covers lengths 1 to 63, used directly as index.
  static constexpr qsizetype MaxLength = 64;
  struct TLength {
    std::bitset<128> Starts;
    bool EveryStart = false;
    bool Any = false;
  };
  std::array<TLength, MaxLength> FLengths{};
  bool FEveryToken = false;
};

// Re-cases the reserved words of Lines in place; only the characters of those tokens change.
void FormatReservedWordsInLines(QStringList& Lines, TReservedWordStyle Style) {
  // The tokenizer is loaded from this copy, as the loop changes Lines while tokens are still being
  // read.
  TStringList buffer;
  buffer.AddStrings(Lines);
  std::unique_ptr<TPascalTokenizer> tokenizer = TextTokenizer(buffer);
  const TSourceLanguage* pascal = TSourceLanguage::Instance(lanPascal);
  KYX_ASSERT(pascal, "The source languages are not initialized");
  const TReservedWordFilter filter(pascal->ReservedWords());
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
    // Reserved words arrive as identifier tokens; the same letters inside a string token are left
    // alone.
    if (kind != tkIdent) continue;
    const QStringView token = tokenizer->TokenView();
    if (!filter.MayBeReserved(token)) continue;
    // The token's characters in place: most identifiers are no reserved words.
    const QString word = QString::fromRawData(token.data(), token.size());
    if (!pascal->IsReservedWord(word)) continue;
    // The tokenizer counts lines and columns from 1, the list and its strings from 0.
    const int line = tokenizer->TokenStartLine() - 1;
    const int column = tokenizer->TokenStartPos() - 1;
    if (line < 0 || line >= Lines.size()) continue;
    QString& text = Lines[line];
    // Splice only where the line still holds exactly the token's characters.
    if (column < 0 || column + word.size() > text.size() || QStringView(text).mid(column, word.size()) != word)
      continue;
    // Changing case can change the length of some Unicode text. Only a result of equal length is
    // written, so the columns of later tokens on the line stay right.
    const QString styled = StyledWord(word, Style);
    // A word already in its style leaves the line shared with the tokenizer's copy.
    if (styled.size() == word.size() && QStringView(text).mid(column, word.size()) != styled)
      text.replace(column, word.size(), styled);
  }
}

}  // namespace

// --- enumerations and options ------------------------------------------------------------------

const TEnumInfo& ReservedWordStyleInfo() {
  static const TEnumInfo info(QStringLiteral("TReservedWordStyle"),
                              {QStringLiteral("rwsLower"), QStringLiteral("rwsUpper"), QStringLiteral("rwsFirstCapital")});
  return info;
}

TResWordFmtOptions::TResWordFmtOptions() {
  // The enumeration is registered once per process, however often the options object is made anew.
  static std::once_flag once;
  std::call_once(once, [] { RegisterEnumType<TReservedWordStyle>(&ReservedWordStyleInfo()); });
}

TResWordFmtOptions* ResWordFmtOptions() { return ResWordFmtOptionsInstance().get(); }

// --- line rules --------------------------------------------------------------------------------

std::vector<bool> MultiLineStringLines(const QStringList& Lines) {
  std::vector<bool> result(static_cast<size_t>(Lines.size()), false);
  TStringList buffer;
  buffer.AddStrings(Lines);
  std::unique_ptr<TPascalTokenizer> tokenizer = TextTokenizer(buffer);
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
    // Error tokens are included because an unclosed string may be read as one. A token within a
    // single line marks nothing.
    if (kind != tkString && kind != tkError) continue;
    const int first = tokenizer->TokenStartLine() - 1;
    // An unclosed multi-line string runs to the end of the text.
    const int last = std::min(static_cast<int>(Lines.size()) - 1, tokenizer->LineNr() - 1);
    // The opening line stays unmarked because it also holds code. A string with TokenStartLine 3
    // and LineNr 6 gives first 2 and last 5, and marks indexes 3, 4 and 5.
    for (int line = first + 1; line <= last; ++line) result[static_cast<size_t>(line)] = true;
  }
  return result;
}

void ExpandTabsInLines(QStringList& Lines, int TabWidth) {
  // The flags are taken before any line changes, and their indexes hold because lines are removed
  // only after the loop.
  const std::vector<bool> inString = MultiLineStringLines(Lines);
  for (qsizetype i = 0; i < Lines.size(); ++i)
    if (!inString[static_cast<size_t>(i)]) Lines[i] = ExpandLeadingTabs(Lines[i], std::max(1, TabWidth));
  // Expanding tabs leaves blanks on blank lines, so the test here is for white space, not for
  // emptiness.
  RemoveTrailingLines(Lines, inString, IsWhiteSpaceOnly);
}

void TrimWhiteSpaceInLines(QStringList& Lines) {
  const std::vector<bool> inString = MultiLineStringLines(Lines);
  for (qsizetype i = 0; i < Lines.size(); ++i)
    if (!inString[static_cast<size_t>(i)]) Lines[i] = TrimRight(Lines[i]);
  RemoveTrailingLines(Lines, inString, IsEmptyLine);
}

void OptimalFillTabsInLines(QStringList& Lines, int TabWidth) {
  const std::vector<bool> inString = MultiLineStringLines(Lines);
  const int width = std::max(1, TabWidth);
  for (qsizetype i = 0; i < Lines.size(); ++i) {
    if (inString[static_cast<size_t>(i)]) continue;
    // Blank lines become empty here, which lets the removal below test for empty lines.
    Lines[i] = IsWhiteSpaceOnly(Lines[i]) ? QString() : OptimalFillString(Lines[i], width, true);
  }
  RemoveTrailingLines(Lines, inString, IsEmptyLine);
}

QString CodeLineToString(const QString& Line, int Number) {
  const QString pieceBreak = QStringLiteral("' + ") + LiteralLineBreak + u'\'';
  QString result(u'\'');
  int count = 0;
  for (const QChar c : Line) {
    // The count is of characters in Line, so a doubled quote adds one. The break comes before the
    // 256th character: a line of 300 gives pieces of 255 and 45.
    if (count == 255) {
      result += pieceBreak;
      count = 0;
    }
    result += c;
    if (c == u'\'') result += c;
    ++count;
  }
  // With 253 to 255 characters in the last piece, the line-break codes go behind a new, empty
  // literal on the next line.
  if (count >= 253) result += pieceBreak;
  return result + QStringLiteral("'#13#10 + //") + QString::number(Number);
}

// --- TTextWizard -------------------------------------------------------------------------------

int TTextWizard::TabWidth() const {
  const TModuleEditorOptions* options = Options();
  // The block indentation serves as tab width, at least 1; without options it is 2.
  return options ? std::max(1, options->BlockIndention()) : 2;
}

void TTextWizard::Run() {
  // Prepare may show a dialog or abort, so it runs before the hourglass appears and before an edit
  // is open.
  Prepare();
  std::optional<TWaitCursorGuard> wait;
  if (ShowsWaitCursor()) wait.emplace();
  TModuleEditBatch batch(*Editor());
  TStrings* code = batch.Code();
  QStringList lines;
  for (int i = 0; i < code->Count(); ++i) lines.append(code->Get(i));
  const QStringList before = lines;
  Transform(lines);
  // An unchanged text is not written back.
  if (lines == before) return;
  // Every line gets a closing CR LF, the last one too: "a" and "b" become "a\r\nb\r\n". An empty
  // list gives an empty text.
  Synchronizer()->ReplaceCode(lines.isEmpty() ? QString() : lines.join(LiteralLineBreak) + LiteralLineBreak);
  Synchronizer()->CheckLineBreaks();
}

// --- TFormatReservedWordsWizard ----------------------------------------------------------------

QString TFormatReservedWordsWizard::FormatReservedWords(const QString& Text, TReservedWordStyle Style) {
  QStringList lines;
  std::vector<QStringView> breaks;
  SplitKeepingBreaks(Text, lines, breaks);
  FormatReservedWordsInLines(lines, Style);
  QString result;
  result.reserve(Text.size());
  // Pairing by index relies on the formatting never adding or removing a line.
  for (qsizetype i = 0; i < lines.size(); ++i) {
    result += lines[i];
    result += breaks[static_cast<size_t>(i)];
  }
  return result;
}

void TFormatReservedWordsWizard::LoadOptions(TRegistry& R) {
  // Without the options object nothing is loaded, so the wizards must be started first.
  if (TResWordFmtOptions* options = ResWordFmtOptions()) LoadInstanceFromRegistry(options, R);
}

void TFormatReservedWordsWizard::SaveOptions(TRegistry& R) {
  if (TResWordFmtOptions* options = ResWordFmtOptions()) SaveInstanceToRegistry(options, R);
}

void TFormatReservedWordsWizard::Prepare() {
  TResWordFmtOptions* options = ResWordFmtOptions();
  KYX_ASSERT(options, "The text wizards are not started");
  if (!options->DontAskMeAgain() && !options->Edit()) Abort();
}

void TFormatReservedWordsWizard::Transform(QStringList& Lines) {
  FormatReservedWordsInLines(Lines, ResWordFmtOptions()->ReservedWordStyle());
}

// --- TCodeToStringWizard -----------------------------------------------------------------------

void TCodeToStringWizard::Prepare() {
  TEditorInterface* view = EditorInterface();
  TRect selection;
  if (!view || !view->GetSelRect(selection)) throw EKvToolsException(SNothingSelected);
  // The rows are put in order whichever end of the selection comes first. The columns are ignored,
  // so partly selected lines count whole.
  FFirstLine = std::min(selection.Top, selection.Bottom);
  FLastLine = std::max(selection.Top, selection.Bottom);
}

void TCodeToStringWizard::Transform(QStringList& Lines) {
  if (FFirstLine < 0 || FFirstLine >= Lines.size()) return;
  // A selection that reaches past the text is cut to its last line.
  const int last = std::min(FLastLine, static_cast<int>(Lines.size()) - 1);
  QStringList literals;
  // All literals are built before the source lines are removed. Numbering starts at 0 with the
  // first selected line, and the split makes each piece a list entry of its own.
  for (int line = FFirstLine; line <= last; ++line)
    literals.append(CodeLineToString(Lines[line], line - FFirstLine).split(LiteralLineBreak));
  Lines.remove(FFirstLine, last - FFirstLine + 1);
  for (qsizetype i = 0; i < literals.size(); ++i) Lines.insert(FFirstLine + i, literals[i]);
}

// --- start-up ----------------------------------------------------------------------------------

namespace {

const std::array<TModuleEditorWizardClass, 5>& SampleWizardClasses() {
  // Start-up and shutdown share this list, so a wizard added here is both registered and
  // unregistered.
  static const std::array<TModuleEditorWizardClass, 5> classes = {
      ModuleEditorWizardClassOf<TFormatReservedWordsWizard>(), ModuleEditorWizardClassOf<TExpandTabsWizard>(),
      ModuleEditorWizardClassOf<TTrimWhiteSpaceWizard>(), ModuleEditorWizardClassOf<TCodeToStringWizard>(),
      ModuleEditorWizardClassOf<TOptimalFillTabsWizard>()};
  return classes;
}

}  // namespace

void InitializeSampleWizards() {
  // An options object that already exists is kept with its values.
  if (!ResWordFmtOptionsInstance()) ResWordFmtOptionsInstance() = std::make_unique<TResWordFmtOptions>();
  for (TModuleEditorWizardClass wizard : SampleWizardClasses()) RegisterModuleEditorWizard(wizard);
}

void FinalizeSampleWizards() {
  // The wizards are unregistered before the options they read are freed.
  for (TModuleEditorWizardClass wizard : SampleWizardClasses()) UnregisterModuleEditorWizard(wizard);
  ResWordFmtOptionsInstance().reset();
}

}  // namespace kyx
