#include "Wizards/ResStrWizards.h"

#include "Caches/FileModuleCaches.h"
#include "Caches/ModuleCaches.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/PascalEditors.h"
#include "Engine/CodeItems.h"
#include "Engine/IdentValidators.h"
#include "Engine/Kyx.ReservedWords.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/Registry.h"
#include "World/ClassEx.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include <QStringView>

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <vector>

namespace kyx {

namespace {

const QString SNoStringFound = QStringLiteral("No string found at cursor position");
const QString SNoStringOrNumberFound = QStringLiteral("No string or number found at cursor position");
const QString SConversionSummary =
    QStringLiteral("%d strings were converted\r\n%d lines were marked (custom or not localized)");
const QString SNoInterfacePart = QStringLiteral("Cannot place the declarations: %s has no interface part");
const QString SNoCodePart = QStringLiteral("Cannot place the declarations: %s has no implementation part");
const QString SNoStringFile = QStringLiteral("No file is named to receive the declarations");
const QString SStringFileIsThisUnit =
    QStringLiteral("The declarations cannot go into %s: it is the unit being converted");
const QString SScopeNotAvailable = QStringLiteral("The chosen scope is not available at this position");
const QString SOpenConditional =
    QStringLiteral("Cannot place the declarations: a conditional compilation block of %s is not closed");
const QString SConditionalPlace = QStringLiteral(
    "Cannot place the declarations: the place in %s lies in a conditional compilation block that ends behind their use");
const QString SNeedsPascalEditor = QStringLiteral("This scope needs the Pascal module editor");

// The unit named by a file: its name without folder and extension.
QString UnitNameOfFile(const QString& FileName) { return ChangeFileExt(ExtractFileName(FileName), QString()); }

// The line break a text uses (its first one); CR LF for a text without one.
QString LineBreakOf(const QString& Text) {
  for (qsizetype i = 0; i < Text.size(); ++i) {
    if (Text[i] == u'\n') return QStringLiteral("\n");
    if (Text[i] == u'\r') return i + 1 < Text.size() && Text[i + 1] == u'\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
  }
  return QStringLiteral("\r\n");
}

// The offset just behind the line break that ends the line starting at From; the text's
// length when that line has no break.
qsizetype NextLineStart(const QString& Text, qsizetype From) {
  const qsizetype n = Text.size();
  for (qsizetype i = From; i < n; ++i) {
    if (Text[i] == u'\n') return i + 1;
    if (Text[i] == u'\r') return i + 1 < n && Text[i + 1] == u'\n' ? i + 2 : i + 1;
  }
  return n;
}

// The offset where the 0-based line Index starts; -1 when the text has fewer lines.
qsizetype LineStartOffset(const QString& Text, int Index) {
  qsizetype offset = 0;
  for (int line = 0; line < Index; ++line) {
    if (offset >= Text.size()) return -1;
    offset = NextLineStart(Text, offset);
  }
  return offset;
}

// Lines, each followed by LineBreak.
QString JoinLines(const QStringList& Lines, const QString& LineBreak) {
  QString block;
  for (const QString& line : Lines) block += line + LineBreak;
  return block;
}

// Inserts Lines in front of the 0-based line Index of Text (behind its last line when Index is
// its line count or more).
void InsertLinesAt(QString& Text, int Index, const QStringList& Lines) {
  const QString lineBreak = LineBreakOf(Text);
  qsizetype offset = LineStartOffset(Text, Index);
  if (offset < 0 || offset > Text.size()) offset = Text.size();
  if (offset == Text.size() && !Text.isEmpty() && !Text.endsWith(u'\n') && !Text.endsWith(u'\r')) {
    Text += lineBreak;
    offset = Text.size();
  }
  Text.insert(offset, JoinLines(Lines, lineBreak));
}

// The declaration split into its lines.
QStringList DeclarationLines(const QString& Declaration) {
  QString text = Declaration;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  return text.split(u'\n');
}

// Every line indented by Indent blanks, its leading white space then re-filled with tabs when
// UseTabs is on.
QStringList IndentLines(const QStringList& Lines, int Indent, int TabWidth, bool UseTabs) {
  QStringList result;
  const QString blanks(Indent, u' ');
  for (const QString& line : Lines) {
    const QString indented = line.isEmpty() ? line : blanks + line;
    result << (UseTabs ? OptimalFillString(indented, TabWidth, true) : indented);
  }
  return result;
}

// The offsets where the lines of a text begin (a line ends at CR LF, CR or LF).
std::vector<qsizetype> LineStarts(const QString& Text) {
  std::vector<qsizetype> starts{0};
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const QChar c = Text[i];
    if (c != u'\r' && c != u'\n') continue;
    if (c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
    if (i + 1 < Text.size()) starts.push_back(i + 1);
  }
  return starts;
}

// The 0-based line that holds Offset.
int LineIndexOf(const QString& Text, qsizetype Offset) {
  const std::vector<qsizetype> starts = LineStarts(Text);
  return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), Offset) - starts.begin()) - 1;
}

// +1 for a directive that opens a conditional compilation block, -1 for one that closes it, 0
// for any other.
int ConditionalDepthChange(QStringView Directive) {
  qsizetype i = Directive.startsWith(u"(*") ? 3 : 2;
  qsizetype end = i;
  while (end < Directive.size() && Directive[end].isLetter()) ++end;
  const QString name = Directive.mid(i, end - i).toString().toUpper();
  if (name == u"IF" || name == u"IFDEF" || name == u"IFNDEF" || name == u"IFOPT") return 1;
  if (name == u"ENDIF" || name == u"IFEND") return -1;
  return 0;
}

// A conditional compilation block: the offset of its opening directive and the start of the
// line behind its closing one (-1 when it is never closed).
struct TConditionalBlock {
  qsizetype Open = 0;
  qsizetype Close = -1;
};

// The conditional compilation blocks open at Offset, the outermost first.
std::vector<TConditionalBlock> OpenBlocksAt(const QString& Code, qsizetype Offset) {
  const std::vector<qsizetype> starts = LineStarts(Code);
  auto tokenizer = TPascalTokenizer::Create(Code);
  tokenizer->SetUseErrorToken(true);
  std::vector<TConditionalBlock> open;
  std::vector<TConditionalBlock> result;
  bool passed = false;
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
    if (kind != tkDirective) continue;
    const int line = std::clamp(tokenizer->TokenStartLine() - 1, 0, static_cast<int>(starts.size()) - 1);
    const qsizetype start = starts[static_cast<size_t>(line)] + tokenizer->TokenStartPos() - 1;
    if (!passed && start >= Offset) {
      passed = true;
      result = open;
      if (result.empty()) return result;
    }
    const int change = ConditionalDepthChange(tokenizer->TokenView());
    if (change > 0) {
      open.push_back({start, -1});
    } else if (change < 0 && !open.empty()) {
      const TConditionalBlock closed = open.back();
      open.pop_back();
      if (!passed) continue;
      const int endLine = std::clamp(tokenizer->LineNr() - 1, 0, static_cast<int>(starts.size()) - 1);
      for (TConditionalBlock& block : result)
        if (block.Open == closed.Open) block.Close = NextLineStart(Code, starts[static_cast<size_t>(endLine)]);
      if (open.empty()) return result;
    }
  }
  return passed ? result : open;
}

// The offset of the first identifier Word (without regard to case) at or behind From and before
// Before, outside comments, strings and directives; -1 when there is none.
qsizetype WordOffset(const QString& Code, QStringView Word, qsizetype From, qsizetype Before) {
  const std::vector<qsizetype> starts = LineStarts(Code);
  auto tokenizer = TPascalTokenizer::Create(Code);
  tokenizer->SetUseErrorToken(true);
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
    if (kind != tkIdent) continue;
    const int line = std::clamp(tokenizer->TokenStartLine() - 1, 0, static_cast<int>(starts.size()) - 1);
    const qsizetype start = starts[static_cast<size_t>(line)] + tokenizer->TokenStartPos() - 1;
    if (start >= Before) return -1;
    if (start >= From && SameText(tokenizer->TokenView(), Word)) return start;
  }
  return -1;
}

// A new section of the implementation part goes behind the include directives that follow
// the place ({$I file.inc}, blank and comment lines between them), and behind conditional
// compilation blocks there that hold an include directive or a uses clause: an included file
// may open with its own uses clause, which must come first. Such a block is passed only when it
// closes before Limit (the use of the new declaration). The start of the line behind the last
// of them (Moved set), else Offset.
qsizetype BehindIncludeBlock(const QString& Code, qsizetype Offset, qsizetype Limit, bool& Moved) {
  static const QRegularExpression include(QStringLiteral("^\\s*(\\{\\$(I|INCLUDE)\\s+[^}+\\-\\s][^}]*\\}|"
                                                         "\\(\\*\\$(I|INCLUDE)\\s+[^*+\\-\\s].*\\*\\))\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression commentOnly(QStringLiteral("^\\s*(//.*|\\{[^$][^}]*\\}|\\(\\*[^$].*\\*\\))?\\s*$"));
  static const QRegularExpression opener(QStringLiteral("^\\s*(\\{\\$|\\(\\*\\$)IF"), QRegularExpression::CaseInsensitiveOption);
  Moved = false;
  qsizetype result = Offset;
  for (qsizetype start = Offset; start < Code.size();) {
    const qsizetype next = NextLineStart(Code, start);
    qsizetype end = next;
    while (end > start && (Code[end - 1] == u'\n' || Code[end - 1] == u'\r')) --end;
    const QString line = Code.mid(start, end - start);
    if (include.match(line).hasMatch()) {
      result = next;
      Moved = true;
    } else if (opener.match(line).hasMatch()) {
      // A conditional block: passed as a whole when it holds an include or a uses clause.
      const std::vector<TConditionalBlock> blocks = OpenBlocksAt(Code, next);
      if (blocks.empty() || blocks.front().Close < 0) break;
      const qsizetype close = blocks.front().Close;
      bool holdsInclude = WordOffset(Code, u"uses", next, close) >= 0;
      for (qsizetype inner = next; inner < close && !holdsInclude;) {
        const qsizetype after = NextLineStart(Code, inner);
        qsizetype innerEnd = after;
        while (innerEnd > inner && (Code[innerEnd - 1] == u'\n' || Code[innerEnd - 1] == u'\r')) --innerEnd;
        holdsInclude = include.match(Code.mid(inner, innerEnd - inner)).hasMatch();
        if (after <= inner) break;
        inner = after;
      }
      if (holdsInclude) {
        if (Limit >= 0 && close > Limit) break;
        result = close;
        Moved = true;
      }
      start = close;
      continue;
    } else if (!commentOnly.match(line).hasMatch()) {
      break;
    }
    if (next <= start) break;
    start = next;
  }
  return result;
}

// The text of the other unit: its open buffer when it has one, else the file.
void ReadUnitCode(const QString& FileName, QString& Code) {
  if (auto* cache = dynamic_cast<TFileModuleCache*>(ModuleCacheIfExists()))
    cache->GetFileCode(FileName, Code);
  else
    LoadStringFromFile(FileName, Code);
}

// Saves the other unit's text into its open buffer, else into the file; raises when it cannot.
void SaveUnitCode(const QString& FileName, const QString& Code) {
  if (auto* cache = dynamic_cast<TFileModuleCache*>(ModuleCacheIfExists()))
    cache->SaveFileCode(FileName, Code);
  else
    SaveStringToFile(FileName, Code);
}

// The file that receives the declarations of the external-file scope: refused when none is
// named or when it is the unit being converted (a unit cannot use itself).
void CheckStringFile(const QString& FileName, const TModuleItem* Module) {
  if (FileName.trimmed().isEmpty()) throw EKvToolsException(SNoStringFile);
  const QString unitName = UnitNameOfFile(FileName);
  const QString ownName = Module ? UnitNameOfFile(Module->FileName()) : QString();
  if ((Module && SameText(unitName, Module->Name())) || (!ownName.isEmpty() && SameText(unitName, ownName)))
    throw EKvToolsException(Format(SStringFileIsThisUnit, {FileName}));
}

// The module's name with every "." replaced by "_" as the options' module prefix while it
// lives; cleared again when it ends, also by an exception.
class TModulePrefixScope {
public:
  explicit TModulePrefixScope(const TModuleItem* Module) {
    QString prefix = Module ? Module->Name() : QString();
    prefix.replace(u'.', u'_');
    ResStrOptions().SetModulePrefix(prefix);
  }
  ~TModulePrefixScope() {
    if (TResStrOptions* options = ResStrOptionsOrNil()) options->SetModulePrefix(QString());
  }
  TModulePrefixScope(const TModulePrefixScope&) = delete;
  TModulePrefixScope& operator=(const TModulePrefixScope&) = delete;
};

// The name a refusal gives for the unit in the editor.
QString UnitCaption(const TModuleItem* Module, TEditorInterface* Editor) {
  if (Module && !Module->Name().isEmpty()) return Module->Name();
  if (Editor && !Editor->ModuleName().isEmpty()) return ExtractFileName(Editor->ModuleName());
  return QStringLiteral("the unit");
}

// The routine around the line and column: the innermost routine among the item there and its
// parents.
TProcItem* RoutineAt(const TModuleItem* Module, int Line, int Column) {
  if (!Module) return nullptr;
  for (TCodeItem* item = Module->LineColumnToItem(Line, Column); item; item = item->Parent())
    if (auto* proc = dynamic_cast<TProcItem*>(item)) return proc;
  return nullptr;
}

// The lines of the editor with the extraction replaced by the identifier: on one line, the text
// before it, the identifier and the text behind it; over several lines, two lines: the first up
// to the extraction with the identifier, and the rest of the last.
struct TReplacedLines {
  QString First;
  QString Second;  // only when the extraction spans lines
  bool Spans = false;
};

TReplacedLines ReplaceExtraction(const TStrings& Lines, const TRect& R, const QString& Identifier) {
  TReplacedLines result;
  const QString top = R.Top < Lines.Count() ? Lines.Get(R.Top) : QString();
  if (R.Top == R.Bottom) {
    result.First = top.left(R.Left) + Identifier + top.mid(R.Right);
    return result;
  }
  const QString bottom = R.Bottom < Lines.Count() ? Lines.Get(R.Bottom) : QString();
  result.First = top.left(R.Left) + Identifier;
  result.Second = bottom.mid(R.Right);
  result.Spans = true;
  return result;
}

// The whole text of the lines with the replacement applied.
QString ReplacedText(const TStrings& Lines, const TRect& R, const TReplacedLines& Replaced) {
  QString text;
  for (int i = 0; i < Lines.Count(); ++i) {
    if (i == R.Top) {
      text += Replaced.First + Lines.LineBreak();
      if (Replaced.Spans) text += Replaced.Second + Lines.LineBreak();
      continue;
    }
    if (i > R.Top && i <= R.Bottom) continue;
    text += Lines.Get(i) + Lines.LineBreak();
  }
  return text;
}

// What PlaceOutsideBlocks found.
enum class TBlockPlace { Kept, Moved, Unclosed, NoPlace };

// A place inside a conditional compilation block would exist in one configuration only. A
// block that also holds the use (at offset Use; -1: none in this text) is kept: the
// declaration is there whenever its use is; so is, in a text without the use, a block opened
// before the part's keyword (the whole part is conditional). Another block is left behind its
// end when that comes before the use and inside the part, else in front of it when no uses
// clause of the block lies in front of the place (Offset moved, Moved); where neither is
// possible: NoPlace. Unclosed for a block around the place that is never closed.
TBlockPlace PlaceOutsideBlocks(const QString& Code, bool Interface, qsizetype Use, qsizetype& Offset) {
  // The part: from its keyword to the next part's keyword (or the use, when that comes first).
  const qsizetype keyword = WordOffset(Code, Interface ? u"interface" : u"implementation", 0, Code.size());
  qsizetype limit = Interface ? WordOffset(Code, u"implementation", std::max<qsizetype>(keyword, 0), Code.size()) : -1;
  if (limit < 0) limit = Code.size();
  if (Use >= 0) limit = std::min(limit, Use);

  const std::vector<TConditionalBlock> atPlace = OpenBlocksAt(Code, Offset);
  const std::vector<TConditionalBlock> atUse = Use >= 0 ? OpenBlocksAt(Code, Use) : std::vector<TConditionalBlock>{};
  for (size_t i = 0; i < atPlace.size(); ++i) {
    const TConditionalBlock& block = atPlace[i];
    if (block.Close < 0) return TBlockPlace::Unclosed;
    if (i < atUse.size() && atUse[i].Open == block.Open) continue;
    if (Use < 0 && block.Open < keyword) continue;
    if (block.Close <= limit) {
      Offset = block.Close;
    } else if (WordOffset(Code, u"uses", block.Open, Offset) < 0) {
      Offset = LineStartOffset(Code, LineIndexOf(Code, block.Open));
    } else {
      return TBlockPlace::NoPlace;
    }
    return TBlockPlace::Moved;
  }
  return TBlockPlace::Kept;
}

// Where the section goes as a 0-based line index (new lines are inserted in front of it), with
// the found flag; refuses a text that offers no such place. UseLine is the 0-based line of the
// declaration's use (-1: none in this text).
//
// A place inside a conditional compilation block would exist in one configuration only. A
// block that also holds the use is kept: the declaration is there whenever its use is; so is,
// in a text without the use, a block opened before the part's keyword (the whole part is
// conditional). Another block is left
// behind its end when that comes before the use and inside the part, else in front of it when
// no uses clause of the block lies in front of the place; where neither is possible, the
// wizard refuses. A new section is made where the place moved.
int SectionLine(const QString& Code, TSectionType Section, bool Interface, bool& Found, const QString& UnitName,
                int UseLine) {
  int position = 0;
  if (Interface) {
    if (!LocateIntfSectionPos(Code, Found, Section, true, position))
      throw EKvToolsException(Format(SNoInterfacePart, {UnitName}));
  } else {
    position = LocateSectionPos(Code, Found, Section, true);
    if (position <= 0) throw EKvToolsException(Format(SNoCodePart, {UnitName}));
  }
  const qsizetype offset = LineStartOffset(Code, position);
  if (offset < 0) return position;
  const qsizetype use = UseLine >= 0 ? LineStartOffset(Code, UseLine) : -1;
  qsizetype outside = offset;
  const TBlockPlace place = PlaceOutsideBlocks(Code, Interface, use, outside);
  if (place == TBlockPlace::Unclosed) throw EKvToolsException(Format(SOpenConditional, {UnitName}));
  if (place == TBlockPlace::NoPlace) throw EKvToolsException(Format(SConditionalPlace, {UnitName}));
  const bool moved = place == TBlockPlace::Moved;
  bool behindIncludes = false;
  if (!Interface && (!Found || moved)) outside = BehindIncludeBlock(Code, outside, use, behindIncludes);
  if (!moved && !behindIncludes) return position;
  Found = false;
  return outside >= Code.size() ? LineIndexOf(Code, Code.size()) + 1 : LineIndexOf(Code, outside);
}

// The fragment of one declaration, behind a blank line and the section keyword when there is no
// section yet. The declaration is indented by the block indention; the continuation lines of a
// wrapped literal keep their own indent.
QStringList SingleDeclarationFragment(const QString& Declaration, TSectionType Section, bool SectionFound,
                                      int BlockIndention) {
  QStringList lines;
  if (!SectionFound) lines << QString() << StrSectionTypes[Section].toString();
  const QStringList declaration = DeclarationLines(Declaration);
  for (qsizetype i = 0; i < declaration.size(); ++i)
    lines << (i == 0 ? QString(BlockIndention, u' ') + declaration[i] : declaration[i]);
  return lines;
}

// Whether no declaration block keyword lies in Code between From and To: the end marker found
// there then closes the section that starts at From.
bool NoBlockKeywordBetween(const QString& Code, qsizetype From, qsizetype To) {
  auto tokenizer = TPascalTokenizer::Create(Code.mid(From, To - From));
  tokenizer->SetUseErrorToken(true);
  tokenizer->SetFilter(TTokens{tkComment, tkDirective, tkString, tkKvTag});
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
    TReservedWord word;
    if (kind == tkIdent && IsMainResWord(tokenizer->TokenView(), word)) return false;
  }
  return true;
}

// The start of the first line at or after From that reads the end marker; -1 when none.
qsizetype FindEndMarker(const QString& Code, qsizetype From) {
  qsizetype start = From;
  while (start < Code.size()) {
    const qsizetype next = NextLineStart(Code, start);
    qsizetype end = next;
    while (end > start && (Code[end - 1] == u'\n' || Code[end - 1] == u'\r')) --end;
    if (QStringView(Code).mid(start, end - start).trimmed() == ResStrSectionEndMarker) return start;
    if (next <= start) break;
    start = next;
  }
  return -1;
}

bool IsBreakChar(QChar C) {
  const char16_t c = C.unicode();
  if (c < 1 || c > 126) return false;
  if (c == u'#' || c == u'$' || c == u'\'' || c == u'_') return false;
  if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return false;
  return true;
}

}  // namespace

// --- the target-scope dialog ---------------------------------------------------------------

bool AcceptResStrScope(TResStrScopeData&) { return true; }

TResStrScopeDialogFunc ResStrScopeDialogProc = AcceptResStrScope;

QString WrapPascalString(const QString& Literal, int WrapWidth, int WrapIndent) {
  const int width = std::max(WrapWidth, 1);
  const QString indent(std::max(WrapIndent, 0), u' ');
  QStringList pieces;
  QString rest = Literal;
  while (!rest.isEmpty()) {
    qsizetype length = rest.size();
    if (rest.size() > width) {
      if (IsBreakChar(rest[width])) {
        length = width;
      } else {
        for (qsizetype i = width - 1; i >= 0; --i)
          if (IsBreakChar(rest[i])) {
            length = i + 1;
            break;
          }
      }
    }
    pieces << rest.left(length);
    rest = rest.mid(length);
  }
  QStringList lines;
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    QString line = i == 0 ? pieces[i] : indent + u'\'' + pieces[i];
    if (i + 1 < pieces.size()) line += QStringLiteral("' +");
    lines << line;
  }
  QString text = lines.join(QStringLiteral("\r\n"));
  while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
  return text;
}

// --- TStringTokenWizard ----------------------------------------------------------------------

TStringTokenWizard::TStringTokenWizard(TModuleEditor* AEditor, TSectionType ATargetSection)
    : TModuleEditorWizard(AEditor), FTargetSection(ATargetSection) {
  KYX_ASSERT(ATargetSection == stResourceString || ATargetSection == stConst,
             "A string token wizard declares resourcestrings or constants");
}

TCurToken TStringTokenWizard::GetCurToken(int CursorLine, int CursorColumn) const {
  const bool numbers = FTargetSection == stConst;
  const QString& notFound = numbers ? SNoStringOrNumberFound : SNoStringFound;
  KYX_ASSERT(FLines, "GetCurToken needs the edit buffer's lines");
  auto tokenizer = TPascalTokenizer::Create(FLines);
  tokenizer->SetUseErrorToken(true);
  tokenizer->SetExtractNumbers(numbers);
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
    if (kind != tkString && !(numbers && kind == tkNumber)) continue;
    const int line = tokenizer->LineNr() - 1;
    if (line < CursorLine || tokenizer->CurPos() < CursorColumn) continue;
    if (line > CursorLine) break;
    TCurToken token;
    token.Text = tokenizer->Token();
    token.Kind = kind;
    token.Line = line;
    token.Column = tokenizer->CurPos() - 1;
    return token;
  }
  throw EKyxNothingSelectedOrFound(notFound);
}

TStringExtraction TStringTokenWizard::PrepareExtraction() const {
  TEditorInterface* editor = EditorInterface();
  TStringExtraction extraction;
  if (editor && editor->HasSelection() && editor->GetSelRect(extraction.Rect)) {
    extraction.Token = editor->GetSelText().trimmed();
    extraction.Kind = tkNone;
    return extraction;
  }
  int line = 0;
  int column = 0;
  if (!editor || !editor->GetCursorPos(line, column)) Abort();
  const TCurToken token = GetCurToken(line, column);
  extraction.Token = token.Text;
  extraction.Kind = token.Kind;
  extraction.Rect.Top = token.Line;
  extraction.Rect.Bottom = token.Line;
  extraction.Rect.Right = token.Column;
  extraction.Rect.Left = token.Column - static_cast<int>(token.Text.size());
  return extraction;
}

// --- TPascalStringTokenWizard ---------------------------------------------------------------

QString TPascalStringTokenWizard::CreateIdentifier(const TStringExtraction& Extraction) const {
  const TModulePrefixScope prefix(Module());
  return CreateResStr(Extraction.Token, FTargetSection == stConst);
}

void TPascalStringTokenWizard::FinalizeScopes(const TResStrScopeData&) {}

void TPascalStringTokenWizard::InitializeScopes(TResStrScopeData&) {}

void TPascalStringTokenWizard::HandleModuleScope(const TResStrScopeData& Data, const QString& Declaration) {
  const bool interfacePart = Data.Scope == risModuleInterface;
  bool found = false;
  const int line =
      SectionLine(FLines->Text(), FTargetSection, interfacePart, found, UnitCaption(Module(), EditorInterface()), FUseLine);
  TStrings* fragment = Fragment();
  fragment->Clear();
  for (const QString& text : SingleDeclarationFragment(Declaration, FTargetSection, found, Options()->BlockIndention()))
    fragment->Add(text);
  InsertFragment(nullptr, line);
}

void TPascalStringTokenWizard::Run() {
  TModuleEditBatch batch(*Editor());
  FLines = batch.Code();
  FUseLine = -1;
  struct TLinesReset {
    TStrings*& Lines;
    ~TLinesReset() { Lines = nullptr; }
  } linesReset{FLines};

  TResStrScopeData data;
  InitResStrScopeData(data, tkNone, QString(), QString());
  const TStringExtraction extraction = PrepareExtraction();
  data.TokenKind = extraction.Kind;
  data.Token = extraction.Token;
  data.Identifier = CreateIdentifier(extraction);
  data.Target = FTargetSection;
  data.EnabledScopes = TIdentifierScopes{risModuleInterface, risModuleImplementation, risFile};

  // The local scope: inside the body or the local declarations of a routine implementation,
  // for a constant only (the compilers take resource strings at unit level alone).
  TProcItem* routine = RoutineAt(Module(), extraction.Rect.Bottom, extraction.Rect.Right);
  if (routine && FTargetSection == stConst && !routine->Impl() && extraction.Rect.Top > routine->HeaderEndLine() &&
      extraction.Rect.Bottom <= routine->BodyEndLine())
    data.EnabledScopes.Include(risLocal);
  else
    routine = nullptr;

  InitializeScopes(data);
  data.Scope = LimitToAvailableScopes(data.Scope, data.EnabledScopes);
  if (!ResStrScopeDialogProc || !ResStrScopeDialogProc(data)) Abort();
  FinalizeScopes(data);
  KYX_ASSERT(data.Scope <= risFile, "Unknown identifier scope");
  if (!data.EnabledScopes.Contains(data.Scope)) throw EKvToolsException(SScopeNotAvailable);
  PascalLanguage->IdentValidator()->CheckValidSimpleIdent(data.Identifier);

  // The declaration.
  QString value = extraction.Token;
  if (extraction.Kind == tkString)
    value = WrapPascalString(extraction.Token, ResStrOptions().WrapWidth(), 2 * Options()->BlockIndention());
  const QString declaration = Format(u"%s = %s;", {data.Identifier, value});

  auto* pascalEditor = dynamic_cast<TPascalModuleEditor*>(Editor());
  if ((data.Scope == risLocal || data.Scope == risFile) && !pascalEditor)
    throw EKvToolsException(SNeedsPascalEditor);

  const TReplacedLines replaced = ReplaceExtraction(*FLines, extraction.Rect, data.Identifier);
  auto replaceInEditor = [&] {
    Editor()->ReplaceLine(extraction.Rect.Top, replaced.First, false);
    if (replaced.Spans) {
      Editor()->ReplaceLine(extraction.Rect.Top + 1, replaced.Second, false);
      Editor()->DeleteLines(nullptr, extraction.Rect.Top + 2, extraction.Rect.Bottom - extraction.Rect.Top - 1);
    }
  };

  switch (data.Scope) {
    case risModuleInterface:
    case risModuleImplementation: {
      // The place is found in the text as it will read, before anything changes.
      bool found = false;
      FUseLine = extraction.Rect.Top;
      SectionLine(ReplacedText(*FLines, extraction.Rect, replaced), FTargetSection, data.Scope == risModuleInterface,
                  found, UnitCaption(Module(), EditorInterface()), FUseLine);
      replaceInEditor();
      HandleModuleScope(data, declaration);
      break;
    }
    case risLocal:
      replaceInEditor();
      pascalEditor->AddToLocalSection(routine, SectionTypeToCodeSectionKind(FTargetSection), declaration);
      break;
    case risFile: {
      // The other unit first: the literal is replaced only once its declaration is saved.
      CheckStringFile(data.FileName, Module());
      QString other;
      ReadUnitCode(data.FileName, other);
      bool found = false;
      const int line = SectionLine(other, FTargetSection, true, found, ExtractFileName(data.FileName), -1);
      QStringList fragment = SingleDeclarationFragment(declaration, FTargetSection, found, Options()->BlockIndention());
      if (Options()->UseTabs())
        for (QString& text : fragment) text = OptimalFillString(text, Options()->TabWidth(), true);
      InsertLinesAt(other, line, fragment);
      SaveUnitCode(data.FileName, other);
      replaceInEditor();
      pascalEditor->AddToUsesClause(false, UnitNameOfFile(data.FileName), false);
      break;
    }
  }
}

// --- TCurTokenResStrWizard and TCurTokenConstWizard -------------------------------------------

TCurTokenResStrWizard::TCurTokenResStrWizard(TModuleEditor* AEditor)
    : TPascalStringTokenWizard(AEditor, stResourceString) {}

void TCurTokenResStrWizard::InitializeSettings() {
  const TResStrOptions* options = ResStrOptionsOrNil();
  FLastScope = LimitToAvailableStringScopes(options ? options->DefaultStringScope() : risModuleImplementation);
  FLastFileName = options ? options->DefaultStringFile() : QString();
}

void TCurTokenResStrWizard::InitializeScopes(TResStrScopeData& Data) {
  Data.Scope = FLastScope;
  Data.FileName = FLastFileName;
}

void TCurTokenResStrWizard::FinalizeScopes(const TResStrScopeData& Data) {
  FLastScope = Data.Scope;
  FLastFileName = Data.FileName;
}

TCurTokenConstWizard::TCurTokenConstWizard(TModuleEditor* AEditor) : TPascalStringTokenWizard(AEditor, stConst) {}

void TCurTokenConstWizard::InitializeSettings() {
  const TResStrOptions* options = ResStrOptionsOrNil();
  FLastScope = LimitToAvailableStringScopes(options ? options->DefaultStringScope() : risModuleImplementation);
  FLastFileName = options ? options->DefaultStringFile() : QString();
}

void TCurTokenConstWizard::InitializeScopes(TResStrScopeData& Data) {
  Data.Scope = FLastScope;
  Data.FileName = FLastFileName;
}

void TCurTokenConstWizard::FinalizeScopes(const TResStrScopeData& Data) {
  FLastScope = Data.Scope;
  FLastFileName = Data.FileName;
}

// --- TConvertConstWizard ----------------------------------------------------------------------

TConvertConstWizard::TConvertConstWizard(TModuleEditor* AEditor)
    : TModuleEditorWizard(AEditor), FWizard(std::make_unique<TCurTokenConstWizard>(AEditor)) {}

TConvertConstWizard::~TConvertConstWizard() = default;

void TConvertConstWizard::Run() {
  KYX_ASSERT(FWizard, "The constant wizard is missing");
  FWizard->Run();
}

// --- TModuleResStrWizard ------------------------------------------------------------------------

TModuleResStrWizard::TModuleResStrWizard(TModuleEditor* AEditor)
    : TModuleEditorWizard(AEditor),
      FIdentSection(std::make_unique<TStringList>()),
      FItems(std::make_unique<TStringTokenList>()) {}

TModuleResStrWizard::~TModuleResStrWizard() = default;

void TModuleResStrWizard::LoadOptions(TRegistry& R) {
  ResStrOptions().LoadFromRegistry(R);
  TCurTokenResStrWizard::InitializeSettings();
  TCurTokenConstWizard::InitializeSettings();
}

void TModuleResStrWizard::SaveOptions(TRegistry& R) {
  ResStrOptions().SaveToRegistry(R);
  TCurTokenResStrWizard::InitializeSettings();
  TCurTokenConstWizard::InitializeSettings();
}

void TModuleResStrWizard::Run() {
  TModuleEditBatch batch(*Editor());
  FUnitCode = batch.Code()->Text();
  int converted = 0;
  int marked = 0;
  for (;;) {
    FItems->Clear();
    CollectResStrings(*FItems, FUnitCode);
    const TModulePrefixScope prefix(Module());
    if (EditStringIdentTypes(*FItems, EditorInterface()) == 1) continue;  // a rescan: the dialog's changes go
    ConvertToResStrings(*FItems, FUnitCode, converted, marked);
    break;
  }
  if (FItems->Count() == 0) return;
  InsertStringSections();
  TInfoDialogMessage::Execute(nullptr, Format(SConversionSummary, {converted, marked}));
}

void TModuleResStrWizard::InsertStringSections() {
  const TResStrOptions& options = ResStrOptions();
  const QString original = Editor()->Code() ? Editor()->Code()->Text() : QString();
  if (options.DefaultStringScope() == risFile) {
    const QString fileName = options.DefaultStringFile();
    CheckStringFile(fileName, Module());
    auto* pascalEditor = dynamic_cast<TPascalModuleEditor*>(Editor());
    if (!pascalEditor) throw EKvToolsException(SNeedsPascalEditor);
    // The other unit first: the literals are replaced only once their declarations are saved.
    QString other;
    ReadUnitCode(fileName, other);
    const QString before = other;
    InsertStringSectionsInCode(other, true, ExtractFileName(fileName));
    if (other != before) SaveUnitCode(fileName, other);
    if (FUnitCode != original) Synchronizer()->ReplaceCode(FUnitCode);
    pascalEditor->AddToUsesClause(false, UnitNameOfFile(fileName), false);
    return;
  }
  InsertStringSectionsInCode(FUnitCode, options.DefaultStringScope() == risModuleInterface);
  if (FUnitCode != original) Synchronizer()->ReplaceCode(FUnitCode);
}

void TModuleResStrWizard::InsertStringSectionsInCode(QString& Code, bool Interface, const QString& UnitName) {
  const TResStrOptions& options = ResStrOptions();
  const int blockIndention = Options()->BlockIndention();
  const QString lineBreak = LineBreakOf(Code);
  const QString unitName = UnitName.isEmpty() ? UnitCaption(Module(), EditorInterface()) : UnitName;

  struct TSection {
    TSectionType Type = stResourceString;
    QStringList Entries;
    bool Found = false;
    bool Located = false;
    bool Unclosed = false;
    bool NoPlace = false;
    qsizetype Position = -1;  // the start of the line behind the keyword (or the place found)
    qsizetype InsertAt = -1;
    QString Block;
  };
  std::array<TSection, 2> sections;
  sections[0].Type = stResourceString;
  sections[1].Type = stConst;

  // 1. The places, as character offsets moved to the start of the next line.
  for (TSection& section : sections) {
    int position = 0;
    if (Interface)
      section.Located = LocateIntfSectionPos(Code, section.Found, section.Type, false, position);
    else {
      position = LocateSectionPos(Code, section.Found, section.Type, false);
      section.Located = position > 0;
    }
    if (!section.Located) continue;
    qsizetype index = std::min<qsizetype>(position - 1, Code.size());
    // Blanks behind the token stay on its line.
    qsizetype behind = index;
    while (behind < Code.size() && (Code[behind] == u' ' || Code[behind] == u'\t')) ++behind;
    if (behind < Code.size() && (Code[behind] == u'\r' || Code[behind] == u'\n')) index = behind;
    if (index < Code.size() && Code[index] == u'\r') ++index;
    if (index < Code.size() && Code[index] == u'\n') ++index;
    // In the unit itself, the declarations come before the first literal they replace.
    qsizetype firstUse = -1;
    for (int i = 0; UnitName.isEmpty() && i < FItems->Count(); ++i) {
      const TStringTokenData* item = FItems->Items(i);
      if (item->Identifier().isEmpty() || item->Conversion() != section.Type) continue;
      const qsizetype offset = LineStartOffset(Code, item->Line());
      if (offset >= 0 && (firstUse < 0 || offset < firstUse)) firstUse = offset;
    }
    // Not inside a conditional compilation block that its uses are not in: out of it, in a new
    // section.
    qsizetype outside = index;
    const TBlockPlace blockPlace = PlaceOutsideBlocks(Code, Interface, firstUse, outside);
    if (blockPlace == TBlockPlace::Unclosed || blockPlace == TBlockPlace::NoPlace) {
      section.Located = false;
      section.Unclosed = blockPlace == TBlockPlace::Unclosed;
      section.NoPlace = blockPlace == TBlockPlace::NoPlace;
      continue;
    }
    if (blockPlace == TBlockPlace::Moved) section.Found = false;
    bool behindIncludes = false;
    qsizetype place = outside;
    if (!Interface && !section.Found) place = BehindIncludeBlock(Code, outside, firstUse, behindIncludes);
    section.Position = place;
  }

  // 2. The declaration lines of each kind.
  FIdentSection->Clear();
  for (TSection& section : sections) {
    for (int i = 0; i < FItems->Count(); ++i) {
      const TStringTokenData* item = FItems->Items(i);
      if (item->Conversion() != section.Type || item->Identifier().isEmpty()) continue;
      const QString declaration =
          Format(u"%s = %s;", {item->Identifier(), WrapPascalString(item->StringValue(), options.WrapWidth(),
                                                                      2 * blockIndention)});
      section.Entries << IndentLines(DeclarationLines(declaration), blockIndention, blockIndention, false);
    }
    if (section.Entries.isEmpty()) continue;
    if (section.Unclosed) throw EKvToolsException(Format(SOpenConditional, {unitName}));
    if (section.NoPlace) throw EKvToolsException(Format(SConditionalPlace, {unitName}));
    if (!section.Located)
      throw EKvToolsException(Format(Interface ? SNoInterfacePart : SNoCodePart, {unitName}));
  }

  // 3. Behind the entries of a marked block, or a new block below the keyword.
  for (TSection& section : sections) {
    if (section.Entries.isEmpty()) continue;
    QStringList lines;
    section.InsertAt = section.Position;
    if (options.MarkSection() && section.Found) {
      const qsizetype marker = FindEndMarker(Code, section.Position);
      if (marker >= 0 && NoBlockKeywordBetween(Code, section.Position, marker)) {
        section.InsertAt = marker;
        lines = section.Entries;
      }
    }
    if (lines.isEmpty()) {
      lines << QString();
      if (options.MarkSection()) lines << ResStrSectionStartMarker.toString();
      if (!section.Found) lines << StrSectionTypes[section.Type].toString();
      lines << section.Entries;
      if (options.MarkSection()) lines << ResStrSectionEndMarker.toString();
    }
    // 4. Tabs in place of leading blanks when the editor uses them.
    if (Options()->UseTabs())
      for (QString& line : lines) line = OptimalFillString(line, Options()->TabWidth(), true);
    for (const QString& line : lines) FIdentSection->Add(line);
    section.Block = JoinLines(lines, lineBreak);
  }

  // 5. The later block first, so that the earlier place stays valid; at one place the const block
  // comes before the resourcestring block.
  TSection& resStr = sections[0];
  TSection& constant = sections[1];
  if (resStr.Block.isEmpty() && constant.Block.isEmpty()) return;
  if (resStr.Block.isEmpty()) {
    Code.insert(constant.InsertAt, constant.Block);
  } else if (constant.Block.isEmpty()) {
    Code.insert(resStr.InsertAt, resStr.Block);
  } else if (resStr.InsertAt == constant.InsertAt) {
    Code.insert(resStr.InsertAt, constant.Block + resStr.Block);
  } else if (resStr.InsertAt > constant.InsertAt) {
    Code.insert(resStr.InsertAt, resStr.Block);
    Code.insert(constant.InsertAt, constant.Block);
  } else {
    Code.insert(constant.InsertAt, constant.Block);
    Code.insert(resStr.InsertAt, resStr.Block);
  }
}

// --- start-up ----------------------------------------------------------------------------------

namespace {

const std::array<TModuleEditorWizardClass, 4>& ResStrWizardClasses() {
  static const std::array<TModuleEditorWizardClass, 4> classes = {
      ModuleEditorWizardClassOf<TConvertConstWizard>(), ModuleEditorWizardClassOf<TCurTokenResStrWizard>(),
      ModuleEditorWizardClassOf<TCurTokenConstWizard>(), ModuleEditorWizardClassOf<TModuleResStrWizard>()};
  return classes;
}

}  // namespace

void ResetResStrWizardScopes() {
  TCurTokenResStrWizard::InitializeSettings();
  TCurTokenConstWizard::InitializeSettings();
}

void InitializeResStrWizards() {
  for (TModuleEditorWizardClass wizard : ResStrWizardClasses()) RegisterModuleEditorWizard(wizard);
  ResetResStrWizardScopes();
}

void FinalizeResStrWizards() {
  for (TModuleEditorWizardClass wizard : ResStrWizardClasses()) UnregisterModuleEditorWizard(wizard);
  ResStrScopeDialogProc = AcceptResStrScope;
}

}  // namespace kyx
