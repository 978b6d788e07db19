#include "Editing/EditingSweep.h"

#include "Caches/ModuleCacheTestSupport.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItemModels.h"
#include "Engine/ModuleItems.h"

#include "Editing/EditingHooks.h"
#include "Editing/EditingOptions.h"
#include "Editing/EditingTestSupport.h"
#include "Editing/JarnexEditors.h"
#include "Editing/PascalEditors.h"
#include "Editing/TextHost/Scripting.h"
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Engine/CodeSnippets.h"
#include "Engine/PropLinks.h"
#include "Engine/SortingOpts.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"
#include "World/Editable.h"
#include "World/Kyx.Exceptions.h"
#include "Engine/CodeItemSort.h"
#include "Engine/ResStrUtils.h"
#include "Engine/Surrounds.h"
#include "Wizards/Kyx.UsesClauseFormatter.h"
#include "Wizards/KyxSorters.h"
#include "Wizards/ResStrWizards.h"
#include "Wizards/SurroundHandler.h"
#include "Wizards/TryFinallyWizards.h"
#include "Wizards/WithExtractors.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kyx::test::editing_sweep {

// --- the text: pieces of lines, conditional blocks ------------------------------------------

std::vector<TLinePieces> LexLines(const QStringList& Lines) {
  std::vector<TLinePieces> result(static_cast<size_t>(Lines.size()));
  // The closer of the comment open at a line's start ("}" or "*)"; empty for none), and
  // whether it is a directive.
  QString closer;
  TPieceKind openKind = TPieceKind::Comment;
  for (qsizetype l = 0; l < Lines.size(); ++l) {
    const QString& s = Lines[l];
    TLinePieces& pieces = result[static_cast<size_t>(l)];
    // Code runs are collected by position and cut out once.
    qsizetype codeStart = -1;
    auto flushCode = [&](qsizetype End) {
      if (codeStart >= 0 && End > codeStart) pieces.push_back({TPieceKind::Code, s.mid(codeStart, End - codeStart)});
      codeStart = -1;
    };
    qsizetype i = 0;
    if (!closer.isEmpty()) {
      const qsizetype end = s.indexOf(closer);
      if (end < 0) {
        if (!s.isEmpty()) pieces.push_back({openKind, s});
        continue;
      }
      pieces.push_back({openKind, s.left(end + closer.size())});
      i = end + closer.size();
      closer.clear();
    }
    while (i < s.size()) {
      const QChar c = s[i];
      const bool brace = c == u'{';
      if (brace || (c == u'(' && i + 1 < s.size() && s[i + 1] == u'*')) {
        // A comment or directive: to its closer on this line, or to the line's end.
        flushCode(i);
        const qsizetype open = brace ? 1 : 2;
        openKind = i + open < s.size() && s[i + open] == u'$' ? TPieceKind::Directive : TPieceKind::Comment;
        const QString close = brace ? QStringLiteral("}") : QStringLiteral("*)");
        const qsizetype end = s.indexOf(close, i + open);
        if (end < 0) {
          pieces.push_back({openKind, s.mid(i)});
          closer = close;
          i = s.size();
        } else {
          pieces.push_back({openKind, s.mid(i, end + close.size() - i)});
          i = end + close.size();
        }
        continue;
      }
      if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'/') {
        flushCode(i);
        pieces.push_back({TPieceKind::Comment, s.mid(i)});
        i = s.size();
        break;
      }
      if (c == u'\'') {
        flushCode(i);
        qsizetype end = i + 1;
        while (end < s.size()) {
          if (s[end] == u'\'') {
            if (end + 1 < s.size() && s[end + 1] == u'\'') {
              end += 2;
              continue;
            }
            break;
          }
          ++end;
        }
        pieces.push_back({TPieceKind::String, s.mid(i, end + 1 - i)});
        i = end + 1;
        continue;
      }
      if (codeStart < 0) codeStart = i;
      ++i;
    }
    flushCode(s.size());
  }
  return result;
}

namespace {

bool IsBlank(const QString& Line) { return Line.trimmed().isEmpty(); }

// The conditional directive a piece is, as a lower-case keyword ("if", "else", "endif"); empty
// for any other piece.
QString ConditionalKeyword(const TPiece& Piece) {
  if (Piece.Kind != TPieceKind::Directive) return {};
  static const QRegularExpression word(QStringLiteral(R"(^(?:\{|\(\*)\$([A-Za-z]+))"));
  const QRegularExpressionMatch m = word.match(Piece.Text);
  if (!m.hasMatch()) return {};
  const QString w = m.captured(1).toLower();
  if (w == u"if" || w == u"ifdef" || w == u"ifndef" || w == u"ifopt") return QStringLiteral("if");
  if (w == u"else" || w == u"elseif") return QStringLiteral("else");
  if (w == u"endif" || w == u"ifend") return QStringLiteral("endif");
  return {};
}

// The conditions in force at the start of each line (and one past the last line): the open
// conditional directives, each with the branch taken, as one text.
QStringList ConditionContexts(const std::vector<TLinePieces>& Pieces) {
  QStringList result;
  QStringList stack;
  for (const TLinePieces& line : Pieces) {
    result << stack.join(u'|');
    for (const TPiece& p : line) {
      const QString kw = ConditionalKeyword(p);
      if (kw == u"if") {
        stack << p.Text.simplified().toLower();
      } else if (kw == u"else") {
        if (!stack.isEmpty()) stack.last() += QStringLiteral(" / ") + p.Text.simplified().toLower();
      } else if (kw == u"endif") {
        if (!stack.isEmpty()) stack.removeLast();
      }
    }
  }
  result << stack.join(u'|');
  return result;
}

// --- the line difference ----------------------------------------------------------------------

struct THunk {
  int OldStart;
  int OldCount;
  int NewStart;
  int NewCount;
};

// The smallest line difference (Myers), as runs of changed lines.
std::vector<THunk> LineDiff(const QStringList& A, const QStringList& B) {
  int prefix = 0;
  const int sizeA = static_cast<int>(A.size());
  const int sizeB = static_cast<int>(B.size());
  while (prefix < sizeA && prefix < sizeB && A[prefix] == B[prefix]) ++prefix;
  int suffix = 0;
  while (suffix < sizeA - prefix && suffix < sizeB - prefix && A[sizeA - 1 - suffix] == B[sizeB - 1 - suffix]) ++suffix;
  const int n = sizeA - prefix - suffix;
  const int m = sizeB - prefix - suffix;
  if (n == 0 && m == 0) return {};
  auto a = [&](int i) -> const QString& { return A[prefix + i]; };
  auto b = [&](int i) -> const QString& { return B[prefix + i]; };
  // Past this many edits the middle is taken as one change.
  constexpr int MaxEdits = 3000;
  const int max = std::min(n + m, MaxEdits);
  std::vector<int> v(static_cast<size_t>(2 * max + 3), 0);
  const int off = max + 1;
  std::vector<std::vector<int>> trace;
  int found = -1;
  for (int d = 0; d <= max && found < 0; ++d) {
    trace.emplace_back(v.begin() + (off - d - 1), v.begin() + (off + d + 2));
    for (int k = -d; k <= d; k += 2) {
      int x = (k == -d || (k != d && v[off + k - 1] < v[off + k + 1])) ? v[off + k + 1] : v[off + k - 1] + 1;
      int y = x - k;
      while (x < n && y < m && a(x) == b(y)) {
        ++x;
        ++y;
      }
      v[off + k] = x;
      if (x >= n && y >= m) {
        found = d;
        break;
      }
    }
  }
  if (found < 0) return {THunk{prefix, n, prefix, m}};
  // Back from the end: which old lines are deleted, which new lines inserted.
  std::vector<bool> deleted(static_cast<size_t>(n), false);
  std::vector<bool> inserted(static_cast<size_t>(m), false);
  int x = n;
  int y = m;
  for (int d = found; d > 0; --d) {
    const std::vector<int>& t = trace[static_cast<size_t>(d)];
    auto at = [&](int k) { return t[static_cast<size_t>(k + d + 1)]; };
    const int k = x - y;
    const int prevK = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? k + 1 : k - 1;
    const int prevX = at(prevK);
    const int prevY = prevX - prevK;
    while (x > prevX && y > prevY) {
      --x;
      --y;
    }
    if (x == prevX)
      inserted[static_cast<size_t>(prevY)] = true;
    else
      deleted[static_cast<size_t>(prevX)] = true;
    x = prevX;
    y = prevY;
  }
  std::vector<THunk> hunks;
  int i = 0;
  int j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && !deleted[static_cast<size_t>(i)] && !inserted[static_cast<size_t>(j)]) {
      ++i;
      ++j;
      continue;
    }
    THunk h{prefix + i, 0, prefix + j, 0};
    while (i < n && deleted[static_cast<size_t>(i)]) ++i, ++h.OldCount;
    while (j < m && inserted[static_cast<size_t>(j)]) ++j, ++h.NewCount;
    while (i < n && deleted[static_cast<size_t>(i)]) ++i, ++h.OldCount;
    hunks.push_back(h);
  }
  return hunks;
}

// --- the model: items, messages, include files ------------------------------------------------

TCodeItem* NthClass(TCodeItem* Item, int& Index) {
  for (int i = 0; i < Item->ChildCount(); ++i) {
    TCodeItem* child = Item->Children(i);
    if (ClassKinds.Contains(child->Kind()) && Index-- == 0) return child;
    if (TCodeItem* found = NthClass(child, Index)) return found;
  }
  return nullptr;
}

int ClassCount(TCodeItem* Item) {
  int count = 0;
  for (int i = 0; i < Item->ChildCount(); ++i)
    count += (ClassKinds.Contains(Item->Children(i)->Kind()) ? 1 : 0) + ClassCount(Item->Children(i));
  return count;
}

TCodeItem* FirstChild(TCodeItem* Class, TCodeItemKind Kind) {
  for (int i = 0; i < Class->ChildCount(); ++i)
    if (Class->Children(i)->Kind() == Kind && !Class->Children(i)->Name().isEmpty() && Class->Children(i)->LineNr() >= 0)
      return Class->Children(i);
  return nullptr;
}

// The first method of the class that has an implementation with a body in the unit (not in
// an include file: the commands given at the cursor have no line of it in the unit).
TProcItem* FirstImplemented(TCodeItem* Class) {
  for (int i = 0; i < Class->ChildCount(); ++i)
    if (auto* method = dynamic_cast<TProcItem*>(Class->Children(i)); method && method->Kind() == ckMethod)
      if (TProcItem* impl = method->Impl(); impl && impl->LineNr() >= 0 && impl->BeginLine() > impl->LineNr() &&
                                            impl->EndLine() > impl->BeginLine() && !IncludeFileOf(impl))
        return impl;
  return nullptr;
}

// Every named item of the tree, as a path of kinds and lower-case names (visibility and
// declaration sections left out: a command may empty and remove them).
void Inventory(TCodeItem* Item, const QString& Path, QStringList& Out) {
  for (int i = 0; i < Item->ChildCount(); ++i) {
    TCodeItem* child = Item->Children(i);
    const TCodeItemKind kind = child->Kind();
    if (kind == ckVisibility || kind == ckCodeSection) continue;
    QString name = child->Name().toLower();
    // A variant part is named by its whole text, comments included (which a rename may change
    // as its options say): its selector up to "of" names it, its fields are listed below it.
    if (kind == ckVariantSection) {
      static const QRegularExpression of(QStringLiteral("\\bof\\b"));
      if (const QRegularExpressionMatch m = of.match(name); m.hasMatch()) name.truncate(m.capturedEnd());
    }
    const QString path = Path + u'/' + QString::number(static_cast<int>(kind)) + u':' + name;
    if (!child->Name().isEmpty()) Out << path;
    Inventory(child, path, Out);
  }
}

// Whether a path names Name (a part, the last dotted part of one, or one name of a grouped
// field's list "fx, fy").
bool PathNames(const QString& Path, const QString& Name) {
  const QString name = Name.toLower();
  for (const QString& part : Path.split(u'/')) {
    const QString n = part.section(u':', 1);
    if (n == name || n.section(u'.', -1) == name) return true;
    if (n.contains(u',')) {
      const QStringList names = n.split(u',');
      if (std::any_of(names.begin(), names.end(), [&name](const QString& One) { return One.trimmed() == name; }))
        return true;
    }
  }
  return false;
}

// The messages of a parse, line and column numbers left out (they move with the edits), sorted.
QStringList NormalizedMessages(const TMessagesItem* Messages) {
  static const QRegularExpression digits(QStringLiteral("\\d+"));
  QStringList result;
  for (int i = 0; Messages && i < Messages->MsgCount(); ++i)
    result << QString(Messages->Messages(i)->Message()).replace(digits, QStringLiteral("#"));
  result.sort();
  return result;
}

// Entries of After that Before lacks (both sorted; counted with repetition).
QStringList Surplus(const QStringList& After, const QStringList& Before) {
  QStringList result;
  qsizetype i = 0;
  for (const QString& a : After) {
    while (i < Before.size() && Before[i] < a) ++i;
    if (i < Before.size() && Before[i] == a)
      ++i;
    else
      result << a;
  }
  return result;
}

// The lines of the include files the unit reads (found from its folder), trimmed.
QSet<QString> IncludeLines(TCodeItem* Item, const QString& Folder) {
  QSet<QString> result;
  for (int i = 0; i < Item->ChildCount(); ++i) {
    TCodeItem* child = Item->Children(i);
    if (const auto* include = dynamic_cast<const TIncludeFileItem*>(child)) {
      QString name = include->FileName();
      name.replace(u'\\', u'/');
      const QString path = QFileInfo(name).isAbsolute() ? name : QDir(Folder).filePath(name);
      if (QFileInfo(path).isFile()) {
        try {
          for (const QString& line : LoadStringFromFile(path).split(u'\n')) result.insert(line.trimmed());
        } catch (const Exception&) {
        }
      }
    }
    result.unite(IncludeLines(child, Folder));
  }
  return result;
}

// --- the scope of a command ---------------------------------------------------------------------

using TRange = std::pair<int, int>;  // first and last line, both included

bool InRanges(const std::vector<TRange>& Ranges, int Line) {
  return std::any_of(Ranges.begin(), Ranges.end(), [Line](const TRange& r) { return Line >= r.first && Line <= r.second; });
}

// The lines a command names, in the text before the command:
// - Rewrite: lines it may delete or replace (the renamed lines, the deleted member's own text,
//   the extracted statements, the moved member);
// - Insert: places where it may put new lines (a position is the line before which they go):
//   inside the class's declaration (after its heading, up to its "end"), in the implementation
//   section (a new method body), inside the routine a local variable goes to;
// - Own: the deleted member's own lines: their comments and directives go with them (the
//   directives only as balanced blocks); a rewritten line outside them keeps every comment and
//   directive it had, somewhere in the new text.
// Blank lines may go anywhere a line may be inserted, and next to a rewritten line: commands
// keep one blank line between declarations.
struct TSweepScope {
  std::vector<TRange> Rewrite;
  std::vector<TRange> Insert;
  std::vector<TRange> Own;
  // A rename: every changed line stays one line and differs only in the name, also in
  // comments and strings (the rename option PlainText is on by default).
  bool Rename = false;
  // The renamed item's headings (declaration and implementation), which are written anew.
  std::vector<TRange> Headings;
  QString OldName;
  QString NewName;
  // A move: the deleted lines come back, the same texts.
  bool Move = false;
  // Items named so may be gone from the re-parsed unit.
  QStringList Vanishing;
  // Additions: a declaration goes under the conditions of the class or of the member it is
  // placed after, and an implementation under the same conditions as its declaration.
  bool Adds = false;
  TCodeItem* Class = nullptr;
  // The first line of the implementation section (-1: none).
  int ImplementationStart = -1;
  // Moves: the member keeps its conditions.
  int MovedLine = -1;
  // Set by the caller: a deletion takes only a member whose name no other code of the unit
  // uses, nor any line of its include files (so that the unit still compiles after it).
  bool UncalledOnly = false;
  const QSet<QString>* IncludeLines = nullptr;
  // What the command may change of the meaning (the member it names).
  TMeaningLicence Licence;
};

// "the lines in the class (its heading to its end line)".
TRange ClassRange(TCodeItem* C) { return {C->LineNr() + 1, std::max(C->LineNr() + 1, C->EndLine())}; }

// The line of the declaration that ends C's field list without a ";" ("scaley: ArbFloat"
// before "end"), which an addition ends with one; -1 when there is none.
int UnendedLastDeclaration(TCodeItem* C, const std::vector<TLinePieces>& Pieces) {
  TCodeItem* last = nullptr;
  for (int i = 0; i < C->ChildCount(); ++i) {
    TCodeItem* child = C->Children(i);
    if (child->LineNr() >= 0 && (!last || child->EndLine() > last->EndLine())) last = child;
  }
  if (!last || last->Kind() == ckVisibility || last->Kind() == ckCodeSection || last->Kind() == ckVariantSection)
    return -1;
  const int line = last->EndLine();
  if (line <= C->HeaderEndLine() || line >= C->EndLine() || line >= static_cast<int>(Pieces.size())) return -1;
  QString code;
  for (const TPiece& p : Pieces[static_cast<size_t>(line)])
    if (p.Kind == TPieceKind::Code || p.Kind == TPieceKind::String) code += p.Text;
  code = code.trimmed();
  return code.isEmpty() || code.endsWith(u';') ? -1 : line;
}

// The implementation section's lines: after its heading to the end of the text.
std::optional<TRange> ImplementationRange(TModuleItem* Module, int LineCount) {
  for (int i = 0; i < Module->ChildCount(); ++i)
    if (auto* section = dynamic_cast<TModuleSectionItem*>(Module->Children(i));
        section && !dynamic_cast<TIncludeFileItem*>(section) && section->Section() == msImplementation &&
        section->LineNr() >= 0)
      return TRange{section->LineNr() + 1, LineCount};
  return std::nullopt;
}

// The item's last line, with the lines right below it that hold a conditional block of their
// own and nothing else ("{$ifdef HASINLINE}inline;{$endif}"): the heading's directives, which go
// with it.
int OwnEndLine(TCodeItem* Item, const std::vector<TLinePieces>& Pieces) {
  int last = Item->EndLine();
  while (last + 1 < static_cast<int>(Pieces.size())) {
    const TLinePieces& line = Pieces[static_cast<size_t>(last + 1)];
    int depth = 0;
    bool first = true;
    bool own = true;
    for (const TPiece& p : line) {
      if (p.Kind == TPieceKind::Code && p.Text.trimmed().isEmpty()) continue;
      const QString kw = ConditionalKeyword(p);
      if (first && kw != u"if") own = false;
      first = false;
      if (kw == u"if") ++depth;
      else if (kw == u"endif" && --depth < 0) own = false;
      else if (depth == 0 && kw.isEmpty()) own = false;
      else if (p.Kind == TPieceKind::String) own = false;
    }
    if (first || !own || depth != 0) break;
    ++last;
  }
  return last;
}

// An item's own lines: its heading to its end (with its directive lines, OwnEndLine), and the
// comment and attribute lines above it that the parser gave it (its prolog: the comments and
// attributes up to the code or directive above, blank lines between them included, as the
// default comment association reads them).
TRange OwnRange(TCodeItem* Item, const std::vector<TLinePieces>& Pieces) {
  int first = Item->LineNr();
  while (first > Item->StartLine() && first - 1 < static_cast<int>(Pieces.size())) {
    const TLinePieces& above = Pieces[static_cast<size_t>(first - 1)];
    // Comments, and attributes ("[SomeAttr(1)]"), which belong to the declaration below them.
    QString code;
    for (const TPiece& p : above) {
      if (p.Kind == TPieceKind::Code || p.Kind == TPieceKind::String)
        code += p.Text;
      else if (p.Kind == TPieceKind::Directive)
        code += QStringLiteral("{$}");
    }
    static const QRegularExpression attributes(QStringLiteral(R"(^\s*(\[[^\]]*\]\s*)*$)"));
    if (!attributes.match(code).hasMatch()) break;
    --first;
  }
  return {first, OwnEndLine(Item, Pieces)};
}

// Every whole-word occurrence of the two names replaced by one mark.
QString NameMarked(const QString& Line, const QString& OldName, const QString& NewName) {
  QString result = Line;
  for (const QString& name : {OldName, NewName}) {
    const QRegularExpression word(QStringLiteral("(?<![A-Za-z0-9_])%1(?![A-Za-z0-9_])").arg(QRegularExpression::escape(name)),
                                  QRegularExpression::CaseInsensitiveOption);
    result.replace(word, QStringLiteral("\x01"));
  }
  return result;
}

// The conditions of Context beyond those of Outer (all of them when Context does not lie
// inside Outer).
QString Beyond(const QString& Context, const QString& Outer) {
  if (Outer.isEmpty()) return Context;
  if (Context == Outer) return {};
  if (Context.startsWith(Outer + u'|')) return Context.mid(Outer.size() + 1);
  return Context;
}

// The conditions two contexts share from the outside in.
QString CommonConditions(const QString& A, const QString& B) {
  const QStringList a = A.split(u'|', Qt::SkipEmptyParts);
  const QStringList b = B.split(u'|', Qt::SkipEmptyParts);
  QStringList common;
  for (qsizetype i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i) common << a[i];
  return common.join(u'|');
}

QString Shorten(const QString& Text) { return Text.size() > 120 ? Text.left(117) + QStringLiteral("...") : Text; }

// What went wrong with the change from Old to New, empty when nothing did.
QString CheckChange(const TSweepScope& Scope, const QStringList& Old, const QStringList& New,
                    const std::vector<TLinePieces>& OldPieces, const std::vector<TLinePieces>& NewPieces) {
  std::vector<THunk> hunks = LineDiff(Old, New);
  if (hunks.empty()) return {};
  // A run of lines inserted or deleted between equal lines can be shown at more than one
  // place ("end;" deleted above a routine or below it): each such run goes where it fits the
  // lines the command names, if it fits anywhere.
  for (size_t k = 0; k < hunks.size(); ++k) {
    THunk& h = hunks[k];
    if (h.OldCount > 0 && h.NewCount > 0) continue;
    const int low = k == 0 ? 0 : hunks[k - 1].OldStart + hunks[k - 1].OldCount;
    const int high = k + 1 == hunks.size() ? static_cast<int>(Old.size()) : hunks[k + 1].OldStart;
    auto fits = [&](const THunk& At) {
      if (At.NewCount > 0)
        return InRanges(Scope.Insert, At.OldStart) || InRanges(Scope.Rewrite, At.OldStart) ||
               InRanges(Scope.Rewrite, At.OldStart - 1);
      for (int i = At.OldStart; i < At.OldStart + At.OldCount; ++i)
        if (!InRanges(Scope.Rewrite, i) && !IsBlank(Old[i])) return false;
      return true;
    };
    if (fits(h)) continue;
    THunk at = h;
    // Up as far as it goes, then down, trying each place.
    while (true) {
      const bool up = at.NewCount > 0 ? at.OldStart > low && at.NewStart > 0 && New[at.NewStart - 1] == New[at.NewStart + at.NewCount - 1]
                                      : at.OldStart > low && Old[at.OldStart - 1] == Old[at.OldStart + at.OldCount - 1];
      if (!up) break;
      --at.OldStart;
      --at.NewStart;
    }
    while (!fits(at)) {
      const bool down = at.NewCount > 0
                            ? at.OldStart < high && at.NewStart + at.NewCount < New.size() &&
                                  New[at.NewStart] == New[at.NewStart + at.NewCount]
                            : at.OldStart + at.OldCount < high && Old[at.OldStart] == Old[at.OldStart + at.OldCount];
      if (!down) break;
      ++at.OldStart;
      ++at.NewStart;
    }
    if (fits(at)) h = at;
  }
  auto describe = [&](const THunk& h) {
    QString text = h.OldCount == 0 ? QStringLiteral("before line %1").arg(h.OldStart + 1)
                                   : QStringLiteral("lines %1-%2").arg(h.OldStart + 1).arg(h.OldStart + h.OldCount);
    if (h.OldCount > 0) text += QStringLiteral(" \"%1\"").arg(Shorten(Old[h.OldStart].trimmed()));
    if (h.NewCount > 0)
      text += QStringLiteral(" became %1 lines from \"%2\"").arg(h.NewCount).arg(Shorten(New[h.NewStart].trimmed()));
    else
      text += QStringLiteral(" deleted");
    return text;
  };
  // The conditions at a line; none for a line the text does not have (an item read from an
  // include file carries that file's lines).
  const QStringList oldContextList = ConditionContexts(OldPieces);
  const QStringList newContextList = ConditionContexts(NewPieces);
  auto oldContexts = [&oldContextList](int Line) { return Line >= 0 && Line < oldContextList.size() ? oldContextList[Line] : QString(); };
  auto newContexts = [&newContextList](int Line) { return Line >= 0 && Line < newContextList.size() ? newContextList[Line] : QString(); };
  std::multiset<QString> lostMarks;
  std::multiset<QString> newMarks;
  QStringList deletedLines;
  QStringList insertedLines;
  QStringList ownDirectives;
  for (const THunk& h : hunks) {
    if (Scope.Rename) {
      bool sameLines = h.OldCount == h.NewCount;
      for (int i = 0; sameLines && i < h.OldCount; ++i)
        sameLines = NameMarked(Old[h.OldStart + i], Scope.OldName, Scope.NewName) ==
                    NameMarked(New[h.NewStart + i], Scope.OldName, Scope.NewName);
      if (sameLines) continue;
      // A heading of the renamed item is written anew from the model: the same code (but
      // for the name, letter case, blanks, line breaks and an empty parameter list), the same
      // comments and directives in order. Lines around it that differ only in the name are
      // left out of the comparison.
      THunk core = h;
      auto renamedOnly = [&](int OldLine, int NewLine) {
        return NameMarked(Old[OldLine], Scope.OldName, Scope.NewName) == NameMarked(New[NewLine], Scope.OldName, Scope.NewName);
      };
      while (core.OldCount > 1 && core.NewCount > 1 && renamedOnly(core.OldStart, core.NewStart)) {
        ++core.OldStart, --core.OldCount;
        ++core.NewStart, --core.NewCount;
      }
      while (core.OldCount > 1 && core.NewCount > 1 &&
             renamedOnly(core.OldStart + core.OldCount - 1, core.NewStart + core.NewCount - 1))
        --core.OldCount, --core.NewCount;
      const bool heading = core.OldCount > 0 && InRanges(Scope.Headings, core.OldStart) &&
                           InRanges(Scope.Headings, core.OldStart + core.OldCount - 1);
      if (!heading)
        return QStringLiteral("rename changed more than the name: ") + describe(h);
      auto code = [&](const std::vector<TLinePieces>& Pieces, int First, int Count) {
        QString text;
        for (int i = First; i < First + Count; ++i)
          for (const TPiece& p : Pieces[static_cast<size_t>(i)])
            if (p.Kind == TPieceKind::Code || p.Kind == TPieceKind::String) text += p.Text;
        // Blanks around commas and runs of blanks made alike (in the names too: a grouped
        // field's name lists the group), then all blanks dropped after the names are marked.
        static const QRegularExpression comma(QStringLiteral("\\s*,\\s*"));
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        auto alike = [](QString T) { return T.replace(comma, QStringLiteral(",")).replace(blanks, QStringLiteral(" ")); };
        return NameMarked(alike(text), alike(Scope.OldName), alike(Scope.NewName))
            .remove(blanks)
            .replace(QStringLiteral("()"), QString())
            .toLower();
      };
      auto marks = [&](const std::vector<TLinePieces>& Pieces, int First, int Count) {
        QStringList list;
        for (int i = First; i < First + Count; ++i)
          for (const TPiece& p : Pieces[static_cast<size_t>(i)])
            if (p.Kind == TPieceKind::Comment || p.Kind == TPieceKind::Directive)
              list << NameMarked(p.Text.trimmed(), Scope.OldName, Scope.NewName);
        return list;
      };
      if (code(OldPieces, core.OldStart, core.OldCount) != code(NewPieces, core.NewStart, core.NewCount))
        return QStringLiteral("rename rewrote a heading into other code: ") + describe(h);
      if (marks(OldPieces, core.OldStart, core.OldCount) != marks(NewPieces, core.NewStart, core.NewCount))
        return QStringLiteral("rename moved or lost a comment or directive of a heading: ") + describe(h);
      continue;
    }
    const bool atRewrite = InRanges(Scope.Rewrite, h.OldStart) || InRanges(Scope.Rewrite, h.OldStart - 1);
    if (h.OldCount == 0) {
      const bool blank = std::all_of(New.begin() + h.NewStart, New.begin() + h.NewStart + h.NewCount, IsBlank);
      if (!InRanges(Scope.Insert, h.OldStart) && !atRewrite && !(blank && InRanges(Scope.Insert, h.OldStart + 1)))
        return QStringLiteral("new lines outside the lines the command names: ") + describe(h);
    }
    for (int i = h.OldStart; i < h.OldStart + h.OldCount; ++i) {
      const bool blank = IsBlank(Old[i]);
      if (!InRanges(Scope.Rewrite, i) &&
          !(blank && (InRanges(Scope.Rewrite, i - 1) || InRanges(Scope.Rewrite, i + 1) || InRanges(Scope.Insert, i))))
        return QStringLiteral("changed a line outside the lines the command names (line %1 \"%2\"): ")
            .arg(i + 1)
            .arg(Shorten(Old[i].trimmed())) +
               describe(h);
      if (!blank) deletedLines << Old[i].trimmed();
      const bool own = InRanges(Scope.Own, i);
      for (const TPiece& p : OldPieces[static_cast<size_t>(i)]) {
        if (p.Kind != TPieceKind::Comment && p.Kind != TPieceKind::Directive) continue;
        if (!own)
          lostMarks.insert(p.Text.trimmed());
        else if (!ConditionalKeyword(p).isEmpty())
          ownDirectives << ConditionalKeyword(p);
      }
    }
    if (h.OldCount > 0 && h.NewCount > 0 && !InRanges(Scope.Rewrite, h.OldStart) &&
        !std::all_of(Old.begin() + h.OldStart, Old.begin() + h.OldStart + h.OldCount, IsBlank))
      return QStringLiteral("rewrote lines outside the lines the command names: ") + describe(h);
    for (int j = h.NewStart; j < h.NewStart + h.NewCount; ++j) {
      if (!IsBlank(New[j])) insertedLines << New[j].trimmed();
      for (const TPiece& p : NewPieces[static_cast<size_t>(j)])
        if (p.Kind == TPieceKind::Comment || p.Kind == TPieceKind::Directive) newMarks.insert(p.Text.trimmed());
    }
    // Conditions: what an addition or move puts into the class stands under the class's
    // conditions, or under those of the member above it.
    if ((Scope.Adds || Scope.MovedLine >= 0) && Scope.Class && h.NewCount > 0 && InRanges(Scope.Insert, h.OldStart) &&
        h.OldStart <= Scope.Class->EndLine()) {
      const QString here = newContexts(h.NewStart);
      const QString expected = Scope.MovedLine >= 0 ? oldContexts(Scope.MovedLine) : oldContexts(Scope.Class->LineNr());
      bool ok = here == expected;
      if (!ok && Scope.Adds) {
        // The member the new lines follow, if one stands in the block.
        TCodeItem* before = nullptr;
        for (int c = 0; c < Scope.Class->ChildCount(); ++c) {
          TCodeItem* m = Scope.Class->Children(c);
          if (m->LineNr() >= 0 && m->EndLine() < h.OldStart && (!before || m->EndLine() > before->EndLine())) before = m;
        }
        ok = before && oldContexts(before->LineNr()) == here;
      }
      if (!ok)
        return QStringLiteral("put lines under other conditions (%1 instead of %2): ")
                   .arg(here.isEmpty() ? QStringLiteral("none") : here,
                        expected.isEmpty() ? QStringLiteral("none") : expected) +
               describe(h);
    }
  }
  if (Scope.Rename) return {};
  // (A line of a comment over lines that the difference shows elsewhere than where the comment
  // went, when a command moves whole bodies, is lost only when the new text has it less often.)
  auto markCount = [](const std::vector<TLinePieces>& Pieces, const QString& Mark) {
    int count = 0;
    for (const TLinePieces& line : Pieces)
      for (const TPiece& p : line)
        if ((p.Kind == TPieceKind::Comment || p.Kind == TPieceKind::Directive) && p.Text.trimmed() == Mark) ++count;
    return count;
  };
  for (const QString& mark : lostMarks) {
    const auto it = newMarks.find(mark);
    if (it == newMarks.end()) {
      if (markCount(NewPieces, mark) >= markCount(OldPieces, mark)) continue;
      return QStringLiteral("lost the comment or directive \"%1\"").arg(Shorten(mark));
    }
    newMarks.erase(it);
  }
  // Directives of the deleted member's own text go only as whole blocks.
  int depth = 0;
  for (const QString& kw : ownDirectives) {
    if (kw == u"if") ++depth;
    if (kw == u"endif" && --depth < 0) break;
    if (kw == u"else" && depth == 0) depth = -1;
    if (depth < 0) break;
  }
  if (depth != 0) return QStringLiteral("deleted an unbalanced part of a conditional block");
  // (As sets of lines: the difference may show either of two neighbours as the one moved.)
  deletedLines.sort();
  insertedLines.sort();
  if (Scope.Move && deletedLines != insertedLines)
    return QStringLiteral("the moved lines came back changed: \"%1\" became \"%2\"")
        .arg(Shorten(deletedLines.join(u' ')), Shorten(insertedLines.join(u' ')));
  // Implementations of an addition go under the conditions of its declaration. Conditions
  // around a whole part of the unit (a unit whose interface and implementation stand in blocks
  // of their own) do not count: what counts is what the declaration has beyond its class's
  // conditions, which the implementation must have beyond the conditions of the class's other
  // implementations (when it has none: beyond those all code of the implementation section
  // stands under).
  if (Scope.Adds && Scope.Class) {
    std::optional<QString> declared;
    for (const THunk& h : hunks)
      if (!declared && h.NewCount > 0 && h.OldStart <= Scope.Class->EndLine() && InRanges(Scope.Insert, h.OldStart))
        declared = Beyond(newContexts(h.NewStart), oldContexts(Scope.Class->LineNr()));
    std::optional<QString> implementations;
    for (int i = 0; i < Scope.Class->ChildCount(); ++i)
      if (const TCodeItem* impl = Scope.Class->Children(i)->LinkedImplementation();
          impl && impl->LineNr() >= 0 && !IncludeFileOf(impl))
        implementations = implementations ? CommonConditions(*implementations, oldContexts(impl->LineNr()))
                                          : oldContexts(impl->LineNr());
    if (!implementations && Scope.ImplementationStart >= 0) {
      // The conditions every line of code of the implementation section stands under, its
      // heading included (its closing "end." left out): a section that stands in a block of
      // its own with no code in it has that block's conditions.
      implementations = oldContexts(Scope.ImplementationStart - 1);
      int last = static_cast<int>(Old.size()) - 1;
      while (last > Scope.ImplementationStart && !Old[last].trimmed().startsWith(QStringLiteral("end."), Qt::CaseInsensitive))
        --last;
      // (Another branch's "implementation" heading, of a unit with one section per branch, is
      // none of its code.)
      static const QRegularExpression heading(QStringLiteral(R"(^\s*implementation\s*$)"),
                                              QRegularExpression::CaseInsensitiveOption);
      for (int i = Scope.ImplementationStart; i < last; ++i)
        if (!heading.match(Old[i]).hasMatch() &&
            std::any_of(OldPieces[static_cast<size_t>(i)].begin(), OldPieces[static_cast<size_t>(i)].end(),
                        [](const TPiece& P) { return P.Kind == TPieceKind::Code && !P.Text.trimmed().isEmpty(); }))
          implementations = implementations ? CommonConditions(*implementations, oldContexts(i)) : oldContexts(i);
    }
    for (const THunk& h : hunks) {
      if (!declared || h.NewCount == 0 || h.OldCount > 0 || h.OldStart <= Scope.Class->EndLine() ||
          InRanges(Scope.Rewrite, h.OldStart) || InRanges(Scope.Rewrite, h.OldStart - 1))
        continue;
      const QString here = Beyond(newContexts(h.NewStart), implementations.value_or(QString()));
      if (here != *declared)
        return QStringLiteral("an implementation went under other conditions than its declaration (%1 instead of %2): ")
                   .arg(here.isEmpty() ? QStringLiteral("none") : here,
                        declared->isEmpty() ? QStringLiteral("none") : *declared) +
               describe(h);
    }
  }
  return {};
}

// --- the commands -------------------------------------------------------------------------------

// The new name of a renamed item: "Swept" appended to the name, before its generic parameters.
QString SweptName(const QString& Name) {
  const qsizetype params = Name.indexOf(u'<');
  return params < 0 ? Name + QStringLiteral("Swept") : Name.left(params) + QStringLiteral("Swept") + Name.mid(params);
}

// A line of a body that is one simple statement: ends with ";", brackets balanced, no block
// keyword, no comment or directive.
bool SimpleStatement(const QString& Line, const TLinePieces& Pieces) {
  const QString t = Line.trimmed();
  if (!t.endsWith(u';') || t.size() < 3) return false;
  for (const TPiece& p : Pieces)
    if (p.Kind == TPieceKind::Comment || p.Kind == TPieceKind::Directive) return false;
  static const QRegularExpression block(
      QStringLiteral(R"(^(begin|end|if|else|for|while|with|case|repeat|until|try|except|finally|on|asm|goto|exit|inherited)\b)"),
      QRegularExpression::CaseInsensitiveOption);
  if (block.match(t).hasMatch()) return false;
  int depth = 0;
  for (const TPiece& p : Pieces) {
    if (p.Kind != TPieceKind::Code) continue;
    for (QChar c : p.Text) {
      if (c == u'(' || c == u'[') ++depth;
      if (c == u')' || c == u']') --depth;
      if (depth < 0) return false;
    }
  }
  return depth == 0;
}

// The statements to extract: the first run (at most two) of simple statement lines right
// after the body's "begin" or after another simple statement.
std::optional<TRange> StatementRange(TProcItem* Impl, const QStringList& Lines, const std::vector<TLinePieces>& Pieces) {
  const int begin = Impl->BeginLine();
  const int end = std::min(Impl->EndLine(), static_cast<int>(Lines.size()) - 1);
  static const QRegularExpression beginLine(QStringLiteral(R"(^\s*begin\s*$)"), QRegularExpression::CaseInsensitiveOption);
  if (begin < 0 || begin >= end || !beginLine.match(Lines[begin]).hasMatch()) return std::nullopt;
  const int first = begin + 1;
  if (first >= end || !SimpleStatement(Lines[first], Pieces[static_cast<size_t>(first)])) return std::nullopt;
  int last = first;
  if (last + 1 < end && SimpleStatement(Lines[last + 1], Pieces[static_cast<size_t>(last + 1)])) ++last;
  return TRange{first, last};
}

// The member to move down: the first whose next sibling has its kind and visibility; Next
// becomes that sibling.
TCodeItem* MovableMember(TCodeItem* Class, TCodeItem*& Next) {
  std::vector<TCodeItem*> members;
  for (int i = 0; i < Class->ChildCount(); ++i)
    if (Class->Children(i)->LineNr() >= 0) members.push_back(Class->Children(i));
  std::sort(members.begin(), members.end(), [](TCodeItem* A, TCodeItem* B) { return A->LineNr() < B->LineNr(); });
  for (size_t i = 0; i + 1 < members.size(); ++i)
    if ((members[i]->Kind() == ckMethod || members[i]->Kind() == ckField) &&
        members[i]->Kind() == members[i + 1]->Kind() && members[i]->Visibility() == members[i + 1]->Visibility() &&
        !members[i]->Name().isEmpty()) {
      Next = members[i + 1];
      return members[i];
    }
  return nullptr;
}

// Whether Name stands as a word in code (not in comments or strings) of a line outside Ranges.
bool UsedOutside(const QString& Name, const std::vector<TLinePieces>& Pieces, const std::vector<TRange>& Ranges) {
  const QRegularExpression word(
      QStringLiteral("(?<![A-Za-z0-9_&])%1(?![A-Za-z0-9_])").arg(QRegularExpression::escape(Name)),
      QRegularExpression::CaseInsensitiveOption);
  for (size_t l = 0; l < Pieces.size(); ++l) {
    if (InRanges(Ranges, static_cast<int>(l))) continue;
    for (const TPiece& p : Pieces[l])
      if (p.Kind == TPieceKind::Code && p.Text.contains(word)) return true;
  }
  return false;
}

// The first method of the class that no code of the unit names but its own declaration and
// implementation: deleting it leaves a unit that compiles (no call, no override, no overload,
// no property or event that reads it, no method of that name elsewhere).
TProcItem* UncalledMethod(TCodeItem* Class, const std::vector<TLinePieces>& Pieces, const QSet<QString>* IncludeLines) {
  // A method of a class that implements interfaces may be one of theirs.
  if (const auto* c = dynamic_cast<const TClassItem*>(Class);
      c && (!c->Interfaces().isEmpty() || !c->AdditionalAncestors().isEmpty()))
    return nullptr;
  for (int i = 0; i < Class->ChildCount(); ++i) {
    auto* method = dynamic_cast<TProcItem*>(Class->Children(i));
    if (!method || method->Kind() != ckMethod || method->Name().isEmpty() || method->LineNr() < 0) continue;
    std::vector<TRange> own{OwnRange(method, Pieces)};
    if (TProcItem* impl = method->Impl()) {
      if (impl->LineNr() < 0 || IncludeFileOf(impl)) continue;
      own.push_back(OwnRange(impl, Pieces));
    }
    if (UsedOutside(method->Name(), Pieces, own)) continue;
    const QRegularExpression word(
        QStringLiteral("(?<![A-Za-z0-9_])%1(?![A-Za-z0-9_])").arg(QRegularExpression::escape(method->Name())),
        QRegularExpression::CaseInsensitiveOption);
    if (IncludeLines && std::any_of(IncludeLines->begin(), IncludeLines->end(),
                                    [&word](const QString& Line) { return Line.contains(word); }))
      continue;
    return method;
  }
  return nullptr;
}

struct TSweepCommand {
  QString Name;
  // Prepares the command on the class (in the text before it): its scope, and the call.
  // No call: the class has nothing the command applies to (not counted).
  std::function<std::function<void()>(TTextModuleLink& L, TCodeItem* C, TSweepScope& Scope,
                                      const std::vector<TLinePieces>& Pieces)>
      Prepare;
};

const std::vector<TSweepCommand>& Commands() {
  static const std::vector<TSweepCommand> commands = [] {
    std::vector<TSweepCommand> list;
    auto add = [&list](const char* Name, TCodeItemKind Kind) {
      list.push_back({QString::fromUtf8(Name), [Kind](TTextModuleLink& L, TCodeItem* C, TSweepScope& Scope,
                                                      const std::vector<TLinePieces>& Pieces) -> std::function<void()> {
                        Scope.Adds = true;
                        Scope.Class = C;
                        // A new field, or the field that stores a new property.
                        if (Kind == ckField || Kind == ckProperty)
                          Scope.Licence = {TMeaningLicence::AddField, C->ClassNamePath(), {}, {}};
                        Scope.Insert.push_back(ClassRange(C));
                        // A class closed on its heading's line gets its "end" a line of its own.
                        Scope.Rewrite.push_back({C->LineNr(), C->LineNr()});
                        if (C->EndLine() != C->LineNr()) Scope.Rewrite.push_back({C->EndLine(), C->EndLine()});
                        // The last declaration gets the ";" it did without.
                        if (const int unended = UnendedLastDeclaration(C, Pieces); unended >= 0)
                          Scope.Rewrite.push_back({unended, unended});
                        if (auto r = ImplementationRange(L.Module().get(), L.Buffer()->Count())) {
                          Scope.Insert.push_back(*r);
                          Scope.ImplementationStart = r->first;
                        }
                        // A class of an include file has no line in the unit to put the
                        // cursor on: the command is given the class itself.
                        if (auto* c = dynamic_cast<TClassItem*>(C); c && IncludeFileOf(C))
                          return [&L, c, Kind] { L.Editor()->AddMember(c, Kind, QString()); };
                        return [&L, C, Kind] {
                          L.EditorInterface()->SetCursor(C->LineNr(), 0);
                          L.Editor()->AddMemberAtCurLine(Kind);
                        };
                      }});
    };
    auto rename = [&list](const char* Name, TCodeItemKind Kind) {
      list.push_back({QString::fromUtf8(Name), [Kind](TTextModuleLink& L, TCodeItem* C, TSweepScope& Scope,
                                                      const std::vector<TLinePieces>&) -> std::function<void()> {
                        TCodeItem* item = FirstChild(C, Kind);
                        if (!item) return nullptr;
                        Scope.Rename = true;
                        // A grouped field ("FX, FY: Integer") is one item: the rename names
                        // one of its names, the last, and changes that name alone.
                        Scope.OldName = Kind == ckField ? item->Name().section(u',', -1).trimmed() : item->Name();
                        Scope.NewName = SweptName(Scope.OldName);
                        Scope.Vanishing << Scope.OldName << Scope.NewName;
                        Scope.Licence = {TMeaningLicence::Rename, C->ClassNamePath(), Scope.OldName, Scope.NewName};
                        for (TCodeItem* part : {item, item->LinkedImplementation()})
                          if (part && part->LineNr() >= 0) Scope.Headings.push_back({part->LineNr(), part->HeaderEndLine()});
                        return [&L, item, oldName = Scope.OldName, newName = Scope.NewName] {
                          L.Editor()->RenameItem(item, oldName, newName);
                        };
                      }});
    };
    add("Add Method", ckMethod);
    add("Add Field", ckField);
    add("Add Property", ckProperty);
    rename("Rename Method", ckMethod);
    rename("Rename Field", ckField);
    list.push_back({QStringLiteral("Extract Method"),
                    [](TTextModuleLink& L, TCodeItem* C, TSweepScope& Scope,
                       const std::vector<TLinePieces>& Pieces) -> std::function<void()> {
                      TProcItem* impl = FirstImplemented(C);
                      if (!impl) return nullptr;
                      const std::optional<TRange> range = StatementRange(impl, L.Buffer()->ToStringList(), Pieces);
                      if (!range) return nullptr;
                      Scope.Adds = true;
                      Scope.Class = C;
                      Scope.Rewrite.push_back(*range);
                      Scope.Insert.push_back({range->first, range->second + 1});
                      Scope.Insert.push_back(ClassRange(C));
                      if (auto r = ImplementationRange(L.Module().get(), L.Buffer()->Count())) {
                        Scope.Insert.push_back(*r);
                        Scope.ImplementationStart = r->first;
                      }
                      return [&L, range = *range] {
                        // From the first statement's first character to the last one's end.
                        const QString first = L.Buffer()->Strings(range.first);
                        const QString last = L.Buffer()->Strings(range.second);
                        TRect r;
                        r.Left = static_cast<int>(first.indexOf(first.trimmed()));
                        r.Top = range.first;
                        r.Right = static_cast<int>(last.indexOf(last.trimmed()) + last.trimmed().size());
                        r.Bottom = range.second;
                        L.EditorInterface()->SetSelRect(r);
                        RefactoringModuleEditor(L.Editor())->ExtractMethod();
                      };
                    }});
    list.push_back({QStringLiteral("Change Visibility"),
                    [](TTextModuleLink& L, TCodeItem* C, TSweepScope& Scope,
                       const std::vector<TLinePieces>& Pieces) -> std::function<void()> {
                      TCodeItem* item = FirstChild(C, ckMethod);
                      if (!item) item = FirstChild(C, ckField);
                      if (!item) return nullptr;
                      Scope.Class = C;
                      Scope.MovedLine = item->LineNr();
                      Scope.Rewrite.push_back({item->StartLine(), OwnEndLine(item, Pieces)});
                      // A visibility section the member leaves empty may go, or become the new one.
                      for (int i = 0; i < C->ChildCount(); ++i)
                        if (C->Children(i)->Kind() == ckVisibility && C->Children(i)->LineNr() >= 0)
                          Scope.Rewrite.push_back({C->Children(i)->LineNr(), C->Children(i)->LineNr()});
                      Scope.Insert.push_back(ClassRange(C));
                      const TVisibility target = item->Visibility() == scPublic ? scProtected : scPublic;
                      return [&L, item, target] {
                        TList selection;
                        selection.Add(item);
                        EntityInsightModuleEditor(L.Editor())->ChangeVisibility(&selection, target);
                      };
                    }});
    list.push_back({QStringLiteral("Add Local Variable"),
                    [](TTextModuleLink& L, TCodeItem* C, TSweepScope& Scope,
                       const std::vector<TLinePieces>&) -> std::function<void()> {
                      TProcItem* impl = FirstImplemented(C);
                      if (!impl) return nullptr;
                      Scope.Insert.push_back({impl->LineNr() + 1, impl->EndLine()});
                      return [&L, impl] {
                        L.EditorInterface()->SetCursor(impl->BeginLine() + 1, 0);
                        RefactoringModuleEditor(L.Editor())->AddLocalVar();
                      };
                    }});
    list.push_back({QStringLiteral("Delete Method"),
                    [](TTextModuleLink& L, TCodeItem* C, TSweepScope& Scope,
                       const std::vector<TLinePieces>& Pieces) -> std::function<void()> {
                      auto* method = Scope.UncalledOnly ? UncalledMethod(C, Pieces, Scope.IncludeLines)
                                                        : dynamic_cast<TProcItem*>(FirstChild(C, ckMethod));
                      if (!method) return nullptr;
                      for (TCodeItem* part : {static_cast<TCodeItem*>(method), static_cast<TCodeItem*>(method->Impl())}) {
                        if (!part || part->LineNr() < 0) continue;
                        const TRange own = OwnRange(part, Pieces);
                        Scope.Rewrite.push_back(own);
                        Scope.Own.push_back(own);
                      }
                      Scope.Vanishing << method->Name();
                      Scope.Licence = {TMeaningLicence::Remove, C->ClassNamePath(), method->Name(), {}};
                      return [&L, method] { L.Editor()->DeleteItem(method); };
                    }});
    list.push_back({QStringLiteral("Move Member"),
                    [](TTextModuleLink& L, TCodeItem* C, TSweepScope& Scope,
                       const std::vector<TLinePieces>& Pieces) -> std::function<void()> {
                      TCodeItem* next = nullptr;
                      TCodeItem* item = MovableMember(C, next);
                      if (!item) return nullptr;
                      Scope.Move = true;
                      Scope.Class = C;
                      Scope.Licence = {TMeaningLicence::Move, C->ClassNamePath(), item->Name(), {}};
                      Scope.MovedLine = item->LineNr();
                      // The member and the one it changes places with (the difference may show
                      // either as moved).
                      Scope.Rewrite.push_back({item->StartLine(), OwnEndLine(next, Pieces)});
                      Scope.Insert.push_back(ClassRange(C));
                      return [&L, item] { L.Editor()->MoveItemDown(item); };
                    }});
    return list;
  }();
  return commands;
}

// --- the code wizards ---------------------------------------------------------------------------

// The implementations of the class's methods that have a body in the unit (not in an include
// file), in the order of the class's declarations.
std::vector<TProcItem*> ImplementedMethods(TCodeItem* Class) {
  std::vector<TProcItem*> result;
  for (int i = 0; i < Class->ChildCount(); ++i)
    if (auto* method = dynamic_cast<TProcItem*>(Class->Children(i)); method && method->Kind() == ckMethod)
      if (TProcItem* impl = method->Impl(); impl && impl->LineNr() >= 0 && impl->BeginLine() > impl->LineNr() &&
                                            impl->EndLine() > impl->BeginLine() && !IncludeFileOf(impl))
        result.push_back(impl);
  return result;
}

// The code of a line, comments and directives left out, strings kept.
QString CodeOf(const TLinePieces& Pieces) {
  QString code;
  for (const TPiece& p : Pieces)
    if (p.Kind == TPieceKind::Code || p.Kind == TPieceKind::String) code += p.Text;
  return code.trimmed();
}

// The last line of code above Line (none: -1).
int CodeLineAbove(const std::vector<TLinePieces>& Pieces, int Line) {
  for (int i = Line - 1; i >= 0; --i)
    if (!CodeOf(Pieces[static_cast<size_t>(i)]).isEmpty()) return i;
  return -1;
}

// Whether the line's code holds a label (a case label "emti386 : begin ... end;", a goto label)
// or a block of its own: no statement line.
bool LabelOrBlock(const TLinePieces& Pieces) {
  static const QRegularExpression blockWord(QStringLiteral(R"((?<![A-Za-z0-9_])(begin|end|case|try)(?![A-Za-z0-9_]))"),
                                            QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression label(QStringLiteral(R"(:(?!=))"));
  for (const TPiece& p : Pieces)
    if (p.Kind == TPieceKind::Code && (p.Text.contains(blockWord) || p.Text.contains(label))) return true;
  return false;
}

// A statement line of the body: one simple statement (SimpleStatement) that starts a
// statement, as the line of code above it ends one (";") or is the body's "begin". One right
// below a construction ("X := TFoo.Create(...)") comes first, as the try-finally wizard is
// made for it; -1 when the methods have none.
int StatementLine(const std::vector<TProcItem*>& Impls, const QStringList& Lines, const std::vector<TLinePieces>& Pieces) {
  static const QRegularExpression construction(QStringLiteral(R"(^\w+\s*:=\s*\w+(\.\w+)*\.Create\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
  int plain = -1;
  for (TProcItem* impl : Impls) {
    const int last = std::min(impl->EndLine(), static_cast<int>(Lines.size()) - 1);
    for (int line = impl->BeginLine() + 1; line < last; ++line) {
      if (!SimpleStatement(Lines[line], Pieces[static_cast<size_t>(line)]) || LabelOrBlock(Pieces[static_cast<size_t>(line)]))
        continue;
      const int above = CodeLineAbove(Pieces, line);
      if (above < impl->BeginLine()) continue;
      const QString code = CodeOf(Pieces[static_cast<size_t>(above)]);
      if (above == impl->BeginLine() ? code.compare(u"begin", Qt::CaseInsensitive) != 0 : !code.endsWith(u';')) continue;
      if (construction.match(code).hasMatch()) return line;
      if (plain < 0) plain = line;
    }
  }
  return plain;
}

// The lines of the unit's uses clauses: the line of each "uses" to the line of its ";". A
// clause whose conditional branches each end it with a ";" of their own runs on to the
// directive that closes the block of those branches.
std::vector<TRange> UsesClauses(const std::vector<TLinePieces>& Pieces) {
  static const QRegularExpression uses(QStringLiteral(R"(^uses\b)"), QRegularExpression::CaseInsensitiveOption);
  const int count = static_cast<int>(Pieces.size());
  std::vector<TRange> result;
  for (int i = 0; i < count; ++i) {
    if (!uses.match(CodeOf(Pieces[static_cast<size_t>(i)])).hasMatch()) continue;
    int end = -1;
    int depth = 0;            // conditional blocks opened since the "uses"
    bool endedInBranch = false;  // a ";" inside such a block: the clause ends with the block
    for (int line = i; line < count && end < 0; ++line) {
      for (const TPiece& p : Pieces[static_cast<size_t>(line)]) {
        const QString keyword = ConditionalKeyword(p);
        if (keyword == u"if") {
          ++depth;
        } else if (keyword == u"endif" && depth > 0) {
          if (--depth == 0 && endedInBranch) end = line;
        } else if (p.Kind == TPieceKind::Code && p.Text.contains(u';')) {
          if (depth == 0) end = line;
          else endedInBranch = true;
        }
        if (end >= 0) break;
      }
    }
    if (end < 0) break;
    result.push_back({i, end});
    i = end;
  }
  return result;
}

// The first string literal of the methods' bodies that holds two characters or more, on a line
// of code that is no case label; its line and the column of its opening quote.
std::optional<std::pair<int, int>> LiteralInBodies(const std::vector<TProcItem*>& Impls, const QStringList& Lines,
                                                   const std::vector<TLinePieces>& Pieces) {
  for (TProcItem* impl : Impls) {
    const int last = std::min(impl->EndLine(), static_cast<int>(Lines.size()) - 1);
    for (int line = impl->BeginLine() + 1; line < last; ++line) {
      const TLinePieces& pieces = Pieces[static_cast<size_t>(line)];
      qsizetype column = 0;
      for (const TPiece& p : pieces) {
        if (p.Kind == TPieceKind::String && p.Text.size() >= 4 && !p.Text.contains(QStringLiteral("''"))) {
          // A case label ("'ab': Foo;") and a literal joined to another one are left alone.
          const QString after = Lines[line].mid(column + p.Text.size()).trimmed();
          if (!after.startsWith(u':') && !after.startsWith(u'#') && !after.startsWith(u'^') &&
              !after.startsWith(u'\'') && !after.startsWith(u','))
            return std::pair<int, int>{line, static_cast<int>(column)};
        }
        column += p.Text.size();
      }
    }
  }
  return std::nullopt;
}

// The first line of the methods' bodies that starts a with statement, and the column of its "with".
std::optional<std::pair<int, int>> WithInBodies(const std::vector<TProcItem*>& Impls, const QStringList& Lines,
                                                const std::vector<TLinePieces>& Pieces, TProcItem*& Impl) {
  static const QRegularExpression with(QStringLiteral(R"((?<![A-Za-z0-9_])with\s)"), QRegularExpression::CaseInsensitiveOption);
  for (TProcItem* impl : Impls) {
    const int last = std::min(impl->EndLine(), static_cast<int>(Lines.size()) - 1);
    for (int line = impl->BeginLine() + 1; line < last; ++line) {
      qsizetype column = 0;
      for (const TPiece& p : Pieces[static_cast<size_t>(line)]) {
        if (p.Kind == TPieceKind::Code)
          if (const QRegularExpressionMatch m = with.match(p.Text); m.hasMatch()) {
            Impl = impl;
            return std::pair<int, int>{line, static_cast<int>(column + m.capturedStart())};
          }
        column += p.Text.size();
      }
    }
  }
  return std::nullopt;
}

// Sorting modes set for one sort and put back afterwards.
class TSortModes {
public:
  TSortModes(TMemberOrder Intf, TMemberOrder Impl)
      : FIntf(SortingOptions(lanPascal)->ClassIntfSortMode()), FImpl(SortingOptions(lanPascal)->ClassImplSortMode()) {
    SortingOptions(lanPascal)->SetClassIntfSortMode(Intf);
    SortingOptions(lanPascal)->SetClassImplSortMode(Impl);
  }
  ~TSortModes() {
    SortingOptions(lanPascal)->SetClassIntfSortMode(FIntf);
    SortingOptions(lanPascal)->SetClassImplSortMode(FImpl);
  }
  TSortModes(const TSortModes&) = delete;
  TSortModes& operator=(const TSortModes&) = delete;

private:
  TMemberOrder FIntf;
  TMemberOrder FImpl;
};

bool SweepReversed(TCodeItem*, TList& Intf, TList& Impl, TRearrangeOptions& Options) {
  for (int i = 0, j = Intf.Count() - 1; i < j; ++i, --j) Intf.Exchange(i, j);
  for (int i = 0, j = Impl.Count() - 1; i < j; ++i, --j) Impl.Exchange(i, j);
  Options = TRearrangeOptions{reInterface, reImplementation};
  return true;
}

bool SweepByNameReformatted(TCodeItem*, TList& Intf, TList& Impl, TRearrangeOptions& Options) {
  Intf.Sort(CodeItemNameSort);
  Impl.Sort(CodeItemNameSort);
  Options = TRearrangeOptions{reInterface, reImplementation, reReformatIntf};
  return true;
}

// The class rearranged: its body and the implementation section's bodies may change.
void SortScope(TTextModuleLink& L, TCodeItem* C, TSweepScope& Scope) {
  Scope.Rewrite.push_back(ClassRange(C));
  if (auto r = ImplementationRange(L.Module().get(), L.Buffer()->Count())) Scope.Rewrite.push_back(*r);
}

// The class's question before it rearranges a class with compiler directives is answered yes
// (the sweep's own dialogs take their default answers; this one has none).
void ConfirmDirectives(TCodeItem* C, std::optional<TScriptedAnswerer>& Answerer) {
  if (auto* c = dynamic_cast<TClassItem*>(C); c && c->ContainsDirectives()) {
    Answerer.emplace();
    Answerer->Answer(QStringLiteral("contains compiler directives"), mrOk);
  }
}

const std::vector<TSweepCommand>& WizardCommands() {
  static const std::vector<TSweepCommand> commands = [] {
    std::vector<TSweepCommand> list;
    auto sorter = [&list](const char* Name, std::function<void(TTextModuleLink&, TCodeItem*)> Sort) {
      list.push_back({QString::fromUtf8(Name), [Sort](TTextModuleLink& L, TCodeItem* C, TSweepScope& Scope,
                                                      const std::vector<TLinePieces>&) -> std::function<void()> {
                        if (IncludeFileOf(C) || C->LineNr() < 0) return nullptr;
                        SortScope(L, C, Scope);
                        return [&L, C, Sort] { Sort(L, C); };
                      }});
    };
    sorter("Sort Class", [](TTextModuleLink& L, TCodeItem* C) {
      const TSortModes modes(moName, moName);
      std::optional<TScriptedAnswerer> answerer;
      ConfirmDirectives(C, answerer);
      L.EditorInterface()->SetCursor(C->LineNr(), 0);
      dynamic_cast<TJarnexEditor&>(*L.Editor()).DefaultSortSelectedClass();
    });
    sorter("Sort Class Reversed", [](TTextModuleLink& L, TCodeItem* C) {
      std::optional<TScriptedAnswerer> answerer;
      ConfirmDirectives(C, answerer);
      dynamic_cast<TJarnexEditor&>(*L.Editor()).Rearrange(C, SweepReversed);
    });
    sorter("Sort Class Reformatted", [](TTextModuleLink& L, TCodeItem* C) {
      std::optional<TScriptedAnswerer> answerer;
      ConfirmDirectives(C, answerer);
      dynamic_cast<TJarnexEditor&>(*L.Editor()).Rearrange(C, SweepByNameReformatted);
    });
    // The unit's uses clauses, one for each class in turn (the first class the first clause).
    list.push_back({QStringLiteral("Format Uses Clause"),
                    [](TTextModuleLink& L, TCodeItem* C, TSweepScope& Scope,
                       const std::vector<TLinePieces>& Pieces) -> std::function<void()> {
                      int index = 0;
                      while (true) {
                        int n = index;
                        TCodeItem* nth = NthClass(L.Module().get(), n);
                        if (!nth || nth == C) break;
                        ++index;
                      }
                      const std::vector<TRange> clauses = UsesClauses(Pieces);
                      if (index >= static_cast<int>(clauses.size())) return nullptr;
                      const TRange clause = clauses[static_cast<size_t>(index)];
                      Scope.Rewrite.push_back(clause);
                      return [&L, clause] {
                        L.EditorInterface()->SetCursor(clause.first, 0);
                        dynamic_cast<TPascalModuleEditor&>(*L.Editor()).NormalizeUsesClauseAtCursor(false);
                      };
                    }});
    auto resourceString = [&list](const char* Name, TIdentifierScope Target) {
      list.push_back({QString::fromUtf8(Name), [Target](TTextModuleLink& L, TCodeItem* C, TSweepScope& Scope,
                                                        const std::vector<TLinePieces>& Pieces) -> std::function<void()> {
                        const auto at = LiteralInBodies(ImplementedMethods(C), L.Buffer()->ToStringList(), Pieces);
                        if (!at) return nullptr;
                        Scope.Rewrite.push_back({at->first, at->first});
                        // The new section goes where the scope says, in the unit's own parts.
                        Scope.Insert.push_back({0, L.Buffer()->Count()});
                        return [&L, at = *at, Target] {
                          ResStrScopeDialogProc = [Target](TResStrScopeData& Data) {
                            Data.Scope = Target;
                            return true;
                          };
                          L.EditorInterface()->SetCursor(at.first, at.second + 1);
                          L.Editor()->RunWizard(CurTokenResStrWizardName);
                        };
                      }});
    };
    resourceString("Resource String (implementation)", risModuleImplementation);
    resourceString("Resource String (interface)", risModuleInterface);
    list.push_back({QStringLiteral("Try-Finally"),
                    [](TTextModuleLink& L, TCodeItem* C, TSweepScope& Scope,
                       const std::vector<TLinePieces>& Pieces) -> std::function<void()> {
                      const int line = StatementLine(ImplementedMethods(C), L.Buffer()->ToStringList(), Pieces);
                      if (line < 0) return nullptr;
                      Scope.Rewrite.push_back({line, line});
                      Scope.Insert.push_back({line, line + 1});
                      return [&L, line] {
                        L.EditorInterface()->SetSelRect(TRect{0, line, 0, line + 1});
                        L.Editor()->SurroundWith(nullptr, QStringLiteral("TryFinallyWizard"));
                      };
                    }});
    list.push_back({QStringLiteral("Convert With Statement"),
                    [](TTextModuleLink& L, TCodeItem* C, TSweepScope& Scope,
                       const std::vector<TLinePieces>& Pieces) -> std::function<void()> {
                      TProcItem* impl = nullptr;
                      const auto at = WithInBodies(ImplementedMethods(C), L.Buffer()->ToStringList(), Pieces, impl);
                      if (!at) return nullptr;
                      Scope.Rewrite.push_back({at->first, impl->EndLine()});
                      // The variable it declares goes into the routine's declarations.
                      Scope.Insert.push_back({impl->LineNr() + 1, impl->EndLine()});
                      return [&L, at = *at] {
                        L.EditorInterface()->SetCursor(at.first, at.second);
                        L.Editor()->RunWizard(WithStatementConverterWizardName);
                      };
                    }});
    // Surround templates by their paths in the template tree, as the menu chooses them; those
    // that leave nothing for the user to type.
    auto surround = [&list](const char* Name, const char* Path) {
      list.push_back({QString::fromUtf8(Name), [Path = QString::fromUtf8(Path)](
                                                   TTextModuleLink& L, TCodeItem* C, TSweepScope& Scope,
                                                   const std::vector<TLinePieces>& Pieces) -> std::function<void()> {
                        const int line = StatementLine(ImplementedMethods(C), L.Buffer()->ToStringList(), Pieces);
                        if (line < 0) return nullptr;
                        Scope.Rewrite.push_back({line, line});
                        Scope.Insert.push_back({line, line + 1});
                        return [&L, line, Path] {
                          auto handler = EditingHooks().SurroundWithHandler;
                          EditingHooks().SurroundWithHandler = [Path](TSurroundTemplateContext& Context,
                                                                      TSurroundTemplateData& Data) {
                            return TSurroundWithHandler::GetSnippetData(Path, Context, Data);
                          };
                          const struct TRestore {
                            decltype(handler)& Saved;
                            ~TRestore() { EditingHooks().SurroundWithHandler = std::move(Saved); }
                          } restore{handler};
                          L.EditorInterface()->SetSelRect(TRect{0, line, 0, line + 1});
                          L.Editor()->SurroundWith(nullptr, QString());
                        };
                      }});
    };
    surround("Surround begin end", "blocks.begin end");
    surround("Surround try finally", "try.try finally");
    surround("Surround IFOPT D+", "Directives.IFOPT D+");
    return list;
  }();
  return commands;
}

// The member commands, then the code wizards.
const std::vector<TSweepCommand>& AllCommands() {
  static const std::vector<TSweepCommand> commands = [] {
    std::vector<TSweepCommand> list = Commands();
    list.insert(list.end(), WizardCommands().begin(), WizardCommands().end());
    return list;
  }();
  return commands;
}

}  // namespace

QString CheckRenameChange(const QStringList& Old, const QStringList& New, const QString& OldName,
                          const QString& NewName, const std::vector<std::pair<int, int>>& Headings) {
  TSweepScope scope;
  scope.Rename = true;
  scope.OldName = OldName;
  scope.NewName = NewName;
  scope.Headings = Headings;
  return CheckChange(scope, Old, New, LexLines(Old), LexLines(New));
}

const QStringList& SweepCommandNames() {
  static const QStringList names = [] {
    QStringList result;
    for (const TSweepCommand& c : AllCommands()) result << c.Name;
    return result;
  }();
  return names;
}

QString TSweepTotals::Summary() const {
  return QStringLiteral("sweep commands=%1 passed=%2 refused=%3 failed=%4 compiled=%5 compile_failed=%6")
      .arg(Commands)
      .arg(Passed)
      .arg(Refused)
      .arg(Failed)
      .arg(Compiled)
      .arg(CompileFailed);
}

QString TSweepTotals::MeaningSummary() const {
  return QStringLiteral("meaning checked=%1 failed=%2").arg(MeaningChecked).arg(MeaningFailed);
}

QString ListedUnit(const QString& Path) {
  const QString data = TestDataDir() + u'/';
  return Path.startsWith(data) ? Path.mid(data.size()) : Path;
}

std::map<QString, QString> ParseKnownFailures(const QString& Text, QStringList& Errors) {
  std::map<QString, QString> known;
  for (const QString& line : Text.split(u'\n')) {
    const QString entry = line.trimmed();
    if (entry.isEmpty() || entry.startsWith(u'#')) continue;
    const QStringList parts = entry.split(QStringLiteral(": "));
    if (parts.size() < 3 || !parts[1].startsWith(QStringLiteral("class "))) {
      Errors << QStringLiteral("not a row \"unit: class C: command: check: reason\": ") + entry;
      continue;
    }
    const QString command = ListedUnit(parts[0]) + QStringLiteral(": ") + parts[1] + QStringLiteral(": ") + parts[2];
    if (parts.size() == 3) {
      known.emplace(command + QStringLiteral(": changes"), QString());
      continue;
    }
    const QString reason = parts.mid(4).join(QStringLiteral(": ")).trimmed();
    if (!KnownFailureChecks().contains(parts[3]))
      Errors << QStringLiteral("a row of an unknown check (%1): ").arg(KnownFailureChecks().join(QStringLiteral(", "))) + entry;
    else if (reason.isEmpty())
      Errors << QStringLiteral("a row without its reason: ") + entry;
    else
      known.emplace(command + QStringLiteral(": ") + parts[3], reason);
  }
  return known;
}

std::vector<TCompileException> ParseCompileExceptions(const QString& Text, QStringList& Errors) {
  std::vector<TCompileException> rows;
  for (const QString& line : Text.split(u'\n')) {
    const QString entry = line.trimmed();
    if (entry.isEmpty() || entry.startsWith(u'#')) continue;
    const QStringList parts = entry.split(QStringLiteral(": "));
    const QString rest = parts.mid(3).join(QStringLiteral(": "));
    const qsizetype bar = rest.indexOf(QStringLiteral(" | "));
    TCompileException row;
    if (bar >= 0) {
      row.Message = rest.left(bar).trimmed();
      row.Reason = rest.mid(bar + 3).trimmed();
    }
    if (parts.size() < 4 || !parts[1].startsWith(QStringLiteral("class ")) || row.Message.isEmpty() ||
        row.Reason.isEmpty()) {
      Errors << QStringLiteral("not a row \"unit: class C: command: message | reason\": ") + entry;
      continue;
    }
    row.Key = ListedUnit(parts[0]) + QStringLiteral(": ") + parts[1] + QStringLiteral(": ") + parts[2];
    rows.push_back(row);
  }
  return rows;
}

TListedFailures JudgeListed(const TSweepTotals& Totals, const QSet<QString>& ShardUnits, const QStringList& Checks,
                            const std::map<QString, QString>& Known, const std::vector<TCompileException>& Exceptions) {
  TListedFailures result;
  // "unit: class C: command" of a failure line.
  auto commandKey = [](const QString& Failure) {
    const QStringList parts = Failure.split(QStringLiteral(": "));
    return (QStringList{ListedUnit(parts[0])} + parts.mid(1, 2)).join(QStringLiteral(": "));
  };
  QSet<QString> matched;
  const QStringList* lists[2] = {&Totals.Failures, &Totals.MeaningFailures};
  for (int l = 0; l < 2 && l < Checks.size(); ++l)
    for (const QString& failure : *lists[l]) {
      const QString key = commandKey(failure) + QStringLiteral(": ") + Checks[l];
      if (Known.contains(key)) {
        matched.insert(key);
        ++(l == 0 ? result.Known : result.KnownMeaning);
      } else {
        result.Unlisted << failure;
      }
    }
  std::vector<bool> used(Exceptions.size(), false);
  for (const QString& failure : Totals.CompileFailures) {
    const QString key = commandKey(failure);
    bool excused = false;
    for (size_t e = 0; e < Exceptions.size() && !excused; ++e)
      if (Exceptions[e].Key == key && failure.contains(Exceptions[e].Message)) excused = used[e] = true;
    if (excused)
      ++result.Excused;
    else
      result.Unlisted << failure;
  }
  for (const auto& [key, reason] : Known) {
    const QString check = key.section(QStringLiteral(": "), 3);
    if (Checks.contains(check) && ShardUnits.contains(key.section(QStringLiteral(": "), 0, 0)) && !matched.contains(key))
      result.Stale << key;
  }
  for (size_t e = 0; e < Exceptions.size(); ++e)
    if (!used[e] && ShardUnits.contains(Exceptions[e].Key.section(QStringLiteral(": "), 0, 0)))
      result.Stale << Exceptions[e].Key + QStringLiteral(": ") + Exceptions[e].Message;
  result.Stale.sort();
  return result;
}


void EditingSweepTest::SetUp() {
  DelphiExplorerTest::SetUp();
  InitPreferences();
  InitializeSortingOptions();
  InitializeEditable();
  InitModuleEditors();
  InitializePascalEditors();
  InitializeJarnexEditors();
  InitializePropLinks();
  RegisterScriptedEditors();
  TEditorScripts::Clear();
  ResetEditingOptions();
  ResetEditingHooks();
  ResetSnippetStores();
  ModuleEditorFactory() = [](TModuleItem* Module, TEditSynchronizer* Synchronizer) -> std::unique_ptr<TModuleEditor> {
    return std::make_unique<TJarnexEditor>(Module, Synchronizer);
  };
  // A module cache as the IDE has one (empty, without its worker): the code model asks it its
  // questions about other units.
  DebugOptions().SetCreateThread(false);
  DebugOptions().SetAppEvents(false);
  TModuleCache::DefineModuleCacheClass([]() -> std::unique_ptr<TModuleCache> {
    return std::make_unique<TTextModuleCache>();
  });
  SetCodeItemModel(std::make_unique<TModCacheCodeItemModel>());
  // The code wizards of the compile check and the fault injection.
  InitializeKyxSorters();
  InitializeUsesClauseFormatter();
  InitializeResStrUtils();
  InitializeResStrWizards();
  InitializeTryFinallyWizards();
  InitializeWithExtractors();
  InitializeSurroundHandler();
}

void EditingSweepTest::TearDown() {
  FinalizeSurroundHandler();
  FinalizeWithExtractors();
  FinalizeTryFinallyWizards();
  FinalizeResStrWizards();
  FinalizeResStrUtils();
  FinalizeUsesClauseFormatter();
  FinalizeKyxSorters();
  SetCodeItemModel(nullptr);
  FinalizeModuleCaches();
  DebugOptions().SetCreateThread(true);
  DebugOptions().SetAppEvents(true);
  TEditorScripts::Clear();
  UnregisterScriptedEditors();
  ResetModuleEditorFactory();
  ResetEditingHooks();
  FinalizeCodeSnippets();
  FinalizePropLinks();
  FinalizeJarnexEditors();
  FinalizePascalEditors();
  FinalizeModuleEditors();
  FinalizeEditable();
  FinalizeSortingOptions();
  FinalizeJarnexOpts();
  DelphiExplorerTest::TearDown();
}

namespace {

// How a file's bytes are read as text: with a UTF-8 byte order mark as UTF-8 behind one, valid
// UTF-8 as UTF-8, anything else as Windows-1252.
enum class TFileEncoding : uint8_t { Utf8WithMark, Utf8, Windows1252 };

TFileEncoding EncodingOf(const QByteArray& Bytes) {
  if (Bytes.startsWith("\xEF\xBB\xBF")) return TFileEncoding::Utf8WithMark;
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  (void)decoder.decode(Bytes);
  return decoder.hasError() ? TFileEncoding::Windows1252 : TFileEncoding::Utf8;
}

// Text in the encoding of the file it was read from, as the reader decodes it (a character
// Windows-1252 lacks becomes "?").
QByteArray EncodeLike(TFileEncoding Encoding, const QString& Text) {
  if (Encoding == TFileEncoding::Utf8WithMark) return QByteArray("\xEF\xBB\xBF") + Text.toUtf8();
  if (Encoding == TFileEncoding::Utf8) return Text.toUtf8();
  static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  QByteArray out;
  out.reserve(Text.size());
  for (const QChar ch : Text) {
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
      out += static_cast<char>(u);
      continue;
    }
    const auto at = std::find(std::begin(high), std::end(high), u);
    out += at != std::end(high) && u != 0 ? static_cast<char>(0x80 + (at - std::begin(high))) : '?';
  }
  return out;
}

// What a unit is to the commands: its path, its text, the lines of its include files.
struct TSweptUnit {
  QFileInfo Info;
  QString Path;
  QStringList Original;
  QSet<QString> IncludeLines;
  // Declarations of the unit are read from include files (failures say so: their items carry
  // the include file's lines).
  bool IncludedDeclarations = false;
  int Classes = 0;
};

TSweptUnit ReadUnit(const QString& File, TTextModuleLink*& LinkOut, std::unique_ptr<TTextModuleLink>& Owner) {
  TSweptUnit unit;
  unit.Info = QFileInfo(File);
  unit.Path = unit.Info.absoluteFilePath();
  TStringList original;
  original.SetText(LoadStringFromFile(unit.Path));
  unit.Original = original.ToStringList();
  Owner = std::make_unique<TTextModuleLink>(unit.Path);
  LinkOut = Owner.get();
  LinkOut->LoadLines(unit.Original);
  unit.IncludeLines = IncludeLines(LinkOut->Module().get(), unit.Info.absolutePath());
  static const QRegularExpression declaration(
      QStringLiteral(R"(^((class\s+)?(procedure|function|constructor|destructor)\s+\w+\.\w+|\w+\s*=\s*(packed\s+)?(class|record|object|interface)\b))"),
      QRegularExpression::CaseInsensitiveOption);
  unit.IncludedDeclarations = std::any_of(unit.IncludeLines.begin(), unit.IncludeLines.end(),
                                          [](const QString& L) { return declaration.match(L).hasMatch(); });
  unit.Classes = ClassCount(LinkOut->Module().get());
  return unit;
}

// The unit as read, loaded into the link before each run that must start from it with a model
// no command has seen. Two kinds of run leave the link as a load would leave it, and the next run
// starts from them instead of reading the same text in again: a run whose command did not apply to
// its class called nothing (no parse since the last load, no write); and a run that ended with the
// text as read and a parse of it made after its last write (a failed batch that was rolled back
// re-parses): the newest tree is then a parse of the same text, made after the command's last
// change, as the load's own parse would be.
class TUnitLoads {
public:
  // The link holds Lines already when Loaded.
  TUnitLoads(TTextModuleLink& Link, const QStringList& Lines, bool Loaded) : FLink(Link), FLines(Lines), FKept(Loaded) {
    Remember();
  }
  void Load() {
    if (!Current()) FLink.LoadLines(FLines);
    FKept = false;
    Remember();
  }
  // The run since the last load called no command.
  void NothingRan() { FKept = true; }

private:
  bool Current() {
    TTextBufferSynchronizer* synchronizer = FLink.Synchronizer();
    if (FKept) return FLink.ParseCount() == FParses && synchronizer->WriteCount() == FWrites;
    return FLink.ParseCount() != FParses && synchronizer->DirtyCount() == 0 && !synchronizer->Editing() &&
           FLink.Buffer()->ToStringList() == FLines;
  }
  void Remember() {
    FParses = FLink.ParseCount();
    FWrites = FLink.Synchronizer()->WriteCount();
  }

  TTextModuleLink& FLink;
  const QStringList& FLines;
  bool FKept;
  int FParses = 0;
  int FWrites = 0;
};

// One command on one class of the text Before, with the sweep's checks.
struct TCommandRun {
  // The command applies to the class (else nothing ran).
  bool Ran = false;
  QString ClassName;
  bool Refused = false;
  QString Refusal;
  // What went wrong; empty when the command made its change or refused cleanly.
  QString Problem;
  QStringList After;
  std::vector<TLinePieces> AfterPieces;
  QStringList MessagesAfter;
  // The meaning check judged the change; what it found (empty: the meaning is kept).
  bool MeaningChecked = false;
  QString MeaningProblem;
};

// What of the change from Old to New the meaning check reads (Scope), or std::nullopt when the
// change is far from every record, object and attribute and keeps the meaning as it is. The
// change is the lines from the first that differs to the last, with the two lines of code above
// them and the lines below them up to the next line of code: it reads the records and objects
// whose lines it reaches (in either text, by their name paths) and the attributes in its own
// lines. A change of a conditional directive reads everything (nullptr in Scope: the
// conditions of every line below it may change).
struct TMeaningScopes {
  std::optional<TMeaningScope> Before;
  std::optional<TMeaningScope> After;
};
std::optional<TMeaningScopes> MeaningScopes(const std::vector<TMeaningTypeLines>& OldTypes, const QStringList& Old,
                                            const std::vector<TLinePieces>& OldPieces,
                                            const std::vector<TMeaningTypeLines>& NewTypes, const QStringList& New,
                                            const std::vector<TLinePieces>& NewPieces) {
  const int oldSize = static_cast<int>(Old.size());
  const int newSize = static_cast<int>(New.size());
  int prefix = 0;
  while (prefix < oldSize && prefix < newSize && Old[prefix] == New[prefix]) ++prefix;
  int suffix = 0;
  while (suffix < oldSize - prefix && suffix < newSize - prefix && Old[oldSize - 1 - suffix] == New[newSize - 1 - suffix])
    ++suffix;
  // The line of code above the change, and the one above that (what stands before attributes
  // on the first).
  auto codeAbove = [&OldPieces](int Line) {
    int above = Line - 1;
    while (above > 0 && CodeOf(OldPieces[static_cast<size_t>(above)]).isEmpty()) --above;
    return std::max(0, above);
  };
  const int above = codeAbove(codeAbove(prefix));
  // The change's last line in each text, with the lines below it up to the next line of code.
  auto below = [](const std::vector<TLinePieces>& Pieces, int End) {
    int last = End;
    while (last < static_cast<int>(Pieces.size()) && CodeOf(Pieces[static_cast<size_t>(last)]).isEmpty()) ++last;
    return std::min(last, static_cast<int>(Pieces.size()) - 1);
  };
  const int oldLast = below(OldPieces, oldSize - suffix);
  const int newLast = below(NewPieces, newSize - suffix);
  auto any = [](const std::vector<TLinePieces>& Pieces, int First, int Last, auto Test) {
    for (int i = First; i <= Last; ++i)
      if (std::any_of(Pieces[static_cast<size_t>(i)].begin(), Pieces[static_cast<size_t>(i)].end(), Test)) return true;
    return false;
  };
  auto conditional = [](const TPiece& P) { return !ConditionalKeyword(P).isEmpty(); };
  auto bracket = [](const TPiece& P) { return P.Kind == TPieceKind::Code && P.Text.contains(u'['); };
  if (any(OldPieces, prefix, oldSize - suffix - 1, conditional) || any(NewPieces, prefix, newSize - suffix - 1, conditional))
    return TMeaningScopes{};
  const bool attributes = any(OldPieces, above, oldLast, bracket) || any(NewPieces, above, newLast, bracket);
  TMeaningScopes scopes{TMeaningScope{}, TMeaningScope{}};
  for (const auto& [types, last] : {std::pair{&OldTypes, oldLast}, std::pair{&NewTypes, newLast}})
    for (const TMeaningTypeLines& t : *types)
      if (t.Layout && t.First <= last && t.Last >= above) {
        scopes.Before->Paths.insert(t.Path.toLower());
        scopes.After->Paths.insert(t.Path.toLower());
      }
  if (scopes.Before->Paths.isEmpty() && !attributes) return std::nullopt;
  scopes.Before->Lines.push_back({above, oldLast});
  scopes.After->Lines.push_back({above, newLast});
  return scopes;
}

// The types of the model Module of the text Lines, read once for each text: the text a command
// leaves is the one the next command starts from.
const std::vector<TMeaningTypeLines>& TypesOf(TCodeItem* Module, const QStringList& Lines) {
  static QStringList lines;
  static std::vector<TMeaningTypeLines> types;
  if (Lines != lines || types.empty()) {
    lines = Lines;
    types = MeaningTypes(Module);
  }
  return types;
}

// The meaning check of the change from Old to New (of the types OldTypes and NewTypes): empty,
// or the first difference Licence does not allow.
QString JudgeMeaning(const std::vector<TMeaningTypeLines>& OldTypes, const QStringList& Old,
                     const std::vector<TLinePieces>& OldPieces, const std::vector<TMeaningTypeLines>& NewTypes,
                     const QStringList& New, const std::vector<TLinePieces>& NewPieces, const TMeaningLicence& Licence) {
  const std::optional<TMeaningScopes> scopes = MeaningScopes(OldTypes, Old, OldPieces, NewTypes, New, NewPieces);
  if (!scopes) return {};
  return CompareMeaning(ReadMeaning(OldTypes, Old, OldPieces, scopes->Before ? &*scopes->Before : nullptr),
                        ReadMeaning(NewTypes, New, NewPieces, scopes->After ? &*scopes->After : nullptr), Licence);
}

// How the compile check chooses its inputs, so that a command's result can compile: Free
// Pascal's record without advanced records (its modes but Delphi's) holds no methods,
// properties or visibility sections, which the additions and Change Visibility write as a
// Delphi record holds them; a member added to an interface that a class of the unit implements
// is one that class lacks; a deleted method must be one that nothing uses; a new local variable
// whose name the routine has already is declined.
struct TInputChoice {
  bool ForCompile = false;
  bool AdvancedRecords = true;
  // Free Pascal's own modes (a unit that names none) have no exceptions: "try" is no keyword
  // there, so the try-finally wizard and template are left out.
  bool Exceptions = true;
};

// Whether the compile check leaves the command out on the class (see TInputChoice).
bool LeftOutForCompile(const TInputChoice& Choice, const TSweepCommand& Command, TCodeItem* Class,
                       const std::vector<TLinePieces>& Pieces) {
  if (!Choice.ForCompile) return false;
  const auto* c = dynamic_cast<const TClassItem*>(Class);
  if (!c) return false;
  const bool adds = Command.Name == u"Add Method" || Command.Name == u"Add Field" || Command.Name == u"Add Property";
  if (c->ClassKind() == clRecord && !Choice.AdvancedRecords && (adds || Command.Name == u"Change Visibility"))
    return true;
  if (!Choice.Exceptions && (Command.Name == u"Try-Finally" || Command.Name == u"Surround try finally")) return true;
  if (c->IsInterface() && adds &&
      UsedOutside(Class->Name(), Pieces, {ClassRange(Class), {Class->LineNr(), Class->LineNr()}}))
    return true;
  return false;
}

TCommandRun RunCommand(TTextModuleLink& Link, const TSweepCommand& Command, int ClassIndex, const TSweptUnit& Unit,
                       const QStringList& Before, const std::vector<TLinePieces>& Pieces,
                       const QStringList& MessagesBefore, const TSweepSettings& Settings,
                       const TInputChoice& Choice = {}, bool JudgeChange = true) {
  TCommandRun result;
  int index = ClassIndex;
  TCodeItem* c = NthClass(Link.Module().get(), index);
  if (!c) return result;
  result.ClassName = c->Name();
  if (LeftOutForCompile(Choice, Command, c, Pieces)) return result;
  TSweepScope scope;
  scope.UncalledOnly = Choice.ForCompile;
  scope.IncludeLines = &Unit.IncludeLines;
  const std::function<void()> run = Command.Prepare(Link, c, scope, Pieces);
  if (!run) return result;
  result.Ran = true;
  if (Settings.Verbose)
    std::fprintf(stderr, "sweep %s class %s: %s\n", qUtf8Printable(Unit.Info.fileName()), qUtf8Printable(result.ClassName),
                 qUtf8Printable(Command.Name));
  QStringList inventoryBefore;
  std::vector<TMeaningTypeLines> typesBefore;
  if (JudgeChange) {
    Inventory(Link.Module().get(), QString(), inventoryBefore);
    inventoryBefore.sort();
    typesBefore = TypesOf(Link.Module().get(), Before);
  }
  ResetEditingOptions();
  if (Settings.Options) Settings.Options();
  TEditorScripts::Clear();
  Link.EditorInterface()->ClearSelection();
  const int parses = Link.ParseCount();
  // The compile check declines a local variable whose name the routine has already: the
  // default answer adds it anyway, which cannot compile.
  std::optional<TScriptedAnswerer> answerer;
  if (Choice.ForCompile && Command.Name == u"Add Local Variable") {
    answerer.emplace();
    answerer->Answer(QStringLiteral("already exists"), mrCancel);
  }
  try {
    run();
  } catch (const EAbort& E) {
    result.Refused = true;
    result.Refusal = E.Message();
  } catch (const EKvToolsException& E) {
    result.Refused = true;
    result.Refusal = E.Message();
  } catch (const Exception& E) {
    result.Refused = true;
    result.Refusal = QStringLiteral("%1: %2").arg(QString::fromUtf8(E.ClassName()), E.Message());
  }
  result.After = Link.Buffer()->ToStringList();
  const QStringList& after = result.After;
  // A change that is not to be judged is only the text after it.
  if (!JudgeChange && !result.Refused) return result;
  // The model of the text after the command (a command's batch re-parses when it closes).
  if (after != Before && Link.ParseCount() == parses) Link.Reparse();
  QString& problem = result.Problem;
  if (result.Refused) {
    if (Settings.Verbose) std::fprintf(stderr, "  refused: %s\n", qUtf8Printable(result.Refusal));
    if (after != Before) problem = QStringLiteral("refused (%1) but changed the text").arg(result.Refusal);
    return result;
  }
  if (after == Before) return result;
  result.AfterPieces = LexLines(after);
  result.MeaningChecked = true;
  result.MeaningProblem = JudgeMeaning(typesBefore, Before, Pieces, TypesOf(Link.Module().get(), after), after,
                                       result.AfterPieces, scope.Licence);
  problem = CheckChange(scope, Before, after, Pieces, result.AfterPieces);
  if (problem.isEmpty()) {
    // (A line the unit had already, indented otherwise, came from the unit; the unit's lines
    // are gathered at the first line of an include file the text holds.)
    std::optional<QSet<QString>> beforeTrimmed;
    auto inBefore = [&](const QString& Trimmed) {
      if (!beforeTrimmed) {
        beforeTrimmed.emplace();
        for (const QString& line : Before) beforeTrimmed->insert(line.trimmed());
      }
      return beforeTrimmed->contains(Trimmed);
    };
    for (const QString& line : after) {
      const QString t = line.trimmed();
      // Short lines ("I: Integer;", "begin") are written by commands as much as they stand in
      // include files.
      if (t.size() >= 16 && Unit.IncludeLines.contains(t) && !Before.contains(line) && !inBefore(t)) {
        problem = QStringLiteral("a line of an include file came in: \"%1\"").arg(Shorten(t));
        break;
      }
    }
  }
  if (problem.isEmpty()) {
    result.MessagesAfter = NormalizedMessages(Link.ParseMessages());
    if (const QStringList added = Surplus(result.MessagesAfter, MessagesBefore); !added.isEmpty())
      problem = QStringLiteral("new parse message: ") + Shorten(added.first());
  }
  if (problem.isEmpty()) {
    QStringList inventoryAfter;
    Inventory(Link.Module().get(), QString(), inventoryAfter);
    inventoryAfter.sort();
    for (const QString& lost : Surplus(inventoryBefore, inventoryAfter)) {
      if (std::any_of(scope.Vanishing.begin(), scope.Vanishing.end(),
                      [&lost](const QString& Name) { return PathNames(lost, Name); }))
        continue;
      problem = QStringLiteral("an item is gone: ") + lost;
      break;
    }
  }
  return result;
}

// Records a failed command: the count, the line and (with a failure folder) the two texts.
void RecordFailure(const TSweptUnit& Unit, const TCommandRun& Run, const QString& CommandName, const QStringList& Before,
                   const TSweepSettings& Settings, TSweepTotals& Totals) {
  ++Totals.Failed;
  if (!Settings.FailureFolder.isEmpty()) {
    const QString stem =
        QStringLiteral("%1/%2.%3.").arg(Settings.FailureFolder, Unit.Info.completeBaseName()).arg(Totals.Failed);
    SaveStringToFile(stem + QStringLiteral("before.pas"), Before.join(u'\n') + u'\n');
    SaveStringToFile(stem + QStringLiteral("after.pas"), Run.After.join(u'\n') + u'\n');
  }
  Totals.Failures << QStringLiteral("%1: class %2: %3: %4%5")
                         .arg(Unit.Path, Run.ClassName, CommandName, Run.Problem,
                              Unit.IncludedDeclarations ? QStringLiteral(" [declarations in include files]") : QString());
}

// Records a change whose meaning changed: the count, the line and (with a failure folder) the
// two texts.
void RecordMeaningFailure(const TSweptUnit& Unit, const TCommandRun& Run, const QString& CommandName,
                          const QStringList& Before, const TSweepSettings& Settings, TSweepTotals& Totals) {
  ++Totals.MeaningFailed;
  if (!Settings.FailureFolder.isEmpty()) {
    const QString stem =
        QStringLiteral("%1/%2.meaning%3.").arg(Settings.FailureFolder, Unit.Info.completeBaseName()).arg(Totals.MeaningFailed);
    SaveStringToFile(stem + QStringLiteral("before.pas"), Before.join(u'\n') + u'\n');
    SaveStringToFile(stem + QStringLiteral("after.pas"), Run.After.join(u'\n') + u'\n');
  }
  Totals.MeaningFailures << QStringLiteral("%1: class %2: %3: meaning: %4").arg(Unit.Path, Run.ClassName, CommandName, Run.MeaningProblem);
}

}  // namespace

QString EditingSweepTest::SweepUnit(const QString& File, const TSweepSettings& Settings, TSweepTotals& Totals) {
  TTextModuleLink* linkPtr = nullptr;
  std::unique_ptr<TTextModuleLink> owner;
  const TSweptUnit unit = ReadUnit(File, linkPtr, owner);
  TTextModuleLink& link = *linkPtr;
  ++Totals.Units;
  Totals.Classes += unit.Classes;

  QStringList before = link.Buffer()->ToStringList();
  QStringList messagesBefore = NormalizedMessages(link.ParseMessages());
  std::vector<TLinePieces> pieces = LexLines(before);
  for (int classIndex = 0; classIndex < unit.Classes; ++classIndex) {
    for (const TSweepCommand& command : Commands()) {
      if (!Settings.Only.isEmpty() && Settings.Only != command.Name) continue;
      TCommandRun run = RunCommand(link, command, classIndex, unit, before, pieces, messagesBefore, Settings);
      if (!run.Ran) continue;
      ++Totals.Commands;
      if (run.MeaningChecked) ++Totals.MeaningChecked;
      if (!run.MeaningProblem.isEmpty()) RecordMeaningFailure(unit, run, command.Name, before, Settings, Totals);
      if (run.Problem.isEmpty() && run.MeaningProblem.isEmpty()) {
        ++(run.Refused ? Totals.Refused : Totals.Passed);
        if (!run.Refused && run.After != before) {
          before = std::move(run.After);
          pieces = std::move(run.AfterPieces);
          messagesBefore = std::move(run.MessagesAfter);
        }
        continue;
      }
      if (!run.Problem.isEmpty()) RecordFailure(unit, run, command.Name, before, Settings, Totals);
      else ++Totals.Passed;
      // The next command starts from the text before the failed one.
      link.LoadLines(before);
    }
  }
  return link.Buffer()->Text();
}

void EditingSweepTest::CompileSweepUnit(const QString& File, const QStringList& CompilerOptions,
                                        const TSweepSettings& Settings, TSweepTotals& Totals, TFpcCompilePool& Pool,
                                        std::vector<TPendingCompile>& Pending) {
  TTextModuleLink* linkPtr = nullptr;
  std::unique_ptr<TTextModuleLink> owner;
  const TSweptUnit unit = ReadUnit(File, linkPtr, owner);
  TTextModuleLink& link = *linkPtr;
  ++Totals.Units;
  Totals.Classes += unit.Classes;
  QFile file(unit.Path);
  const TFileEncoding encoding = EncodingOf(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
  const QStringList original = link.Buffer()->ToStringList();
  auto submit = [&](const QStringList& Lines) {
    TFpcJob job;
    job.FileName = unit.Info.fileName();
    job.Source = EncodeLike(encoding, Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    job.Options = CompilerOptions;
    job.IncludeFolders << unit.Info.absolutePath();
    return Pool.Submit(std::move(job));
  };
  // The unit as the sweep reads and writes it, before any command: what each result is judged
  // against.
  TPendingCompile baseline;
  baseline.Unit = File;
  baseline.Job = submit(original);
  baseline.Before = original;
  Pending.push_back(baseline);
  const int baselineIndex = static_cast<int>(Pending.size()) - 1;
  const QStringList messages = NormalizedMessages(link.ParseMessages());
  const std::vector<TLinePieces> pieces = LexLines(original);
  const int perCommand = std::max(1, Settings.ClassesPerCommand);
  TUnitLoads loads(link, original, original == unit.Original);
  TInputChoice choice;
  choice.ForCompile = true;
  static const QRegularExpression advanced(QStringLiteral(R"(\{\$(mode\s+delphi|modeswitch\s+advancedrecords))"),
                                           QRegularExpression::CaseInsensitiveOption);
  choice.AdvancedRecords = CompilerOptions.contains(QStringLiteral("-Mdelphi"), Qt::CaseInsensitive) ||
                           CompilerOptions.contains(QStringLiteral("-Mdelphiunicode"), Qt::CaseInsensitive) ||
                           std::any_of(original.begin(), original.end(),
                                       [](const QString& L) { return L.contains(advanced); });
  static const QRegularExpression exceptions(
      QStringLiteral(R"(\{\$(mode\s+(delphi|delphiunicode|objfpc|macpas)|modeswitch\s+exceptions))"),
      QRegularExpression::CaseInsensitiveOption);
  choice.Exceptions = std::any_of(CompilerOptions.begin(), CompilerOptions.end(),
                                  [](const QString& O) {
                                    return O.compare(u"-Mdelphi", Qt::CaseInsensitive) == 0 ||
                                           O.compare(u"-Mdelphiunicode", Qt::CaseInsensitive) == 0 ||
                                           O.compare(u"-Mobjfpc", Qt::CaseInsensitive) == 0;
                                  }) ||
                      std::any_of(original.begin(), original.end(), [](const QString& L) { return L.contains(exceptions); });
  const std::vector<TSweepCommand>& commands = AllCommands();
  for (size_t c = 0; c < commands.size(); ++c) {
    const TSweepCommand& command = commands[c];
    if (!Settings.Only.isEmpty() && Settings.Only != command.Name) continue;
    int compiled = 0;
    // Each command starts at another class, so that the compiled results spread over the
    // unit's classes.
    for (int k = 0; k < unit.Classes && compiled < perCommand; ++k) {
      const int classIndex = static_cast<int>((c + static_cast<size_t>(k)) % static_cast<size_t>(unit.Classes));
      // Each command on the unit as it is, with a fresh model.
      loads.Load();
      TCommandRun run = RunCommand(link, command, classIndex, unit, original, pieces, messages, Settings, choice);
      if (!run.Ran) {
        loads.NothingRan();
        continue;
      }
      ++Totals.Commands;
      if (run.MeaningChecked) ++Totals.MeaningChecked;
      if (!run.MeaningProblem.isEmpty()) RecordMeaningFailure(unit, run, command.Name, original, Settings, Totals);
      if (!run.Problem.isEmpty()) {
        RecordFailure(unit, run, command.Name, original, Settings, Totals);
        continue;
      }
      ++(run.Refused ? Totals.Refused : Totals.Passed);
      if (run.Refused || run.After == original) continue;
      TPendingCompile pending;
      pending.Unit = File;
      pending.ClassName = run.ClassName;
      pending.Command = command.Name;
      pending.Job = submit(run.After);
      pending.Baseline = baselineIndex;
      pending.Before = original;
      pending.After = std::move(run.After);
      Pending.push_back(std::move(pending));
      ++compiled;
    }
  }
}

void JudgeCompiles(TFpcCompilePool& Pool, const std::vector<TPendingCompile>& Pending, const TSweepSettings& Settings,
                   TSweepTotals& Totals) {
  Pool.WaitAll();
  for (size_t i = 0; i < Pending.size(); ++i) {
    const TPendingCompile& p = Pending[i];
    const TFpcJobResult result = Pool.Result(p.Job);
    if (p.Baseline < 0) {
      if (!result.Compiled)
        Totals.CompileFailures << QStringLiteral("%1: the unit as read does not compile: %2").arg(p.Unit, result.Errors);
      continue;
    }
    if (!Pool.Result(Pending[static_cast<size_t>(p.Baseline)].Job).Compiled) continue;
    ++Totals.Compiled;
    ++Totals.CompiledByCommand[p.Command];
    if (result.Compiled) continue;
    ++Totals.CompileFailed;
    if (!Settings.FailureFolder.isEmpty()) {
      const QString stem = QStringLiteral("%1/%2.compile%3.")
                               .arg(Settings.FailureFolder, QFileInfo(p.Unit).completeBaseName())
                               .arg(Totals.CompileFailed);
      SaveStringToFile(stem + QStringLiteral("before.pas"), p.Before.join(u'\n') + u'\n');
      SaveStringToFile(stem + QStringLiteral("after.pas"), p.After.join(u'\n') + u'\n');
      SaveStringToFile(stem + QStringLiteral("errors.txt"), result.Output);
    }
    Totals.CompileFailures << QStringLiteral("%1: class %2: %3: does not compile: %4")
                                  .arg(p.Unit, p.ClassName, p.Command, result.Errors);
  }
}

std::vector<TFaultRun> EditingSweepTest::InjectFaults(const QString& File) {
  std::vector<TFaultRun> runs;
  TTextModuleLink* linkPtr = nullptr;
  std::unique_ptr<TTextModuleLink> owner;
  const TSweptUnit unit = ReadUnit(File, linkPtr, owner);
  TTextModuleLink& link = *linkPtr;
  const QStringList original = link.Buffer()->ToStringList();
  const QString originalText = link.Buffer()->Text();
  // What every run starts from: the tokens and the parse messages of the unit as read (each
  // run re-reads the same text).
  const std::vector<TLinePieces> originalPieces = LexLines(original);
  const QStringList originalMessages = NormalizedMessages(link.ParseMessages());
  const TSweepSettings settings;
  TUnitLoads loads(link, original, original == unit.Original);
  for (int classIndex = 0; classIndex < unit.Classes; ++classIndex) {
    for (const TSweepCommand& command : AllCommands()) {
      // Once without a failure: how many writes the command makes. Its change is the sweep's to
      // judge; a refusal of its own is judged here.
      loads.Load();
      const int writesBefore = link.Synchronizer()->WriteCount();
      TCommandRun plain = RunCommand(link, command, classIndex, unit, original, originalPieces, originalMessages, settings,
                                     TInputChoice(), false);
      if (!plain.Ran) {
        loads.NothingRan();
        continue;
      }
      const int writes = link.Synchronizer()->WriteCount() - writesBefore;
      TFaultRun fault;
      fault.ClassName = plain.ClassName;
      fault.Command = command.Name;
      fault.Writes = writes;
      // A refusal of its own, too, leaves the text as it was.
      if (plain.Refused && !plain.Problem.isEmpty())
        fault.Problems << QStringLiteral("without a failure: ") + plain.Problem;
      for (int n = 1; n <= writes; ++n) {
        loads.Load();
        TScriptedAnswerer answerer;
        link.Synchronizer()->FailWriteAt(link.Synchronizer()->WriteCount() + n);
        TCommandRun run;
        {
          int index = classIndex;
          TCodeItem* c = NthClass(link.Module().get(), index);
          TSweepScope scope;
          const std::function<void()> call = c ? command.Prepare(link, c, scope, originalPieces) : nullptr;
          if (!call) {
            fault.Problems << QStringLiteral("write %1: the command no longer applies").arg(n);
            link.Synchronizer()->FailWriteAt(0);
            loads.NothingRan();
            continue;
          }
          ResetEditingOptions();
          TEditorScripts::Clear();
          link.EditorInterface()->ClearSelection();
          QString message;
          try {
            call();
          } catch (const Exception& E) {
            message = E.Message();
          }
          link.Synchronizer()->FailWriteAt(0);
          const bool told = message.contains(QStringLiteral("Unable to synchronize with IDE edit buffer")) ||
                            std::any_of(answerer.Messages().begin(), answerer.Messages().end(), [](const QString& M) {
                              return M.contains(QStringLiteral("Unable to synchronize with IDE edit buffer"));
                            });
          if (!told)
            fault.Problems << QStringLiteral("write %1: the failure did not reach the user (%2)")
                                  .arg(n)
                                  .arg(message.isEmpty() ? QStringLiteral("no message") : message);
          if (link.Synchronizer()->Editing()) fault.Problems << QStringLiteral("write %1: a batch stayed open").arg(n);
          if (link.Buffer()->Text() != originalText) {
            const std::vector<THunk> hunks = LineDiff(original, link.Buffer()->ToStringList());
            QString where;
            if (!hunks.empty())
              where = QStringLiteral(" (first at line %1: \"%2\")")
                          .arg(hunks.front().OldStart + 1)
                          .arg(Shorten(hunks.front().OldStart < original.size() ? original[hunks.front().OldStart].trimmed()
                                                                               : QString()));
            fault.Problems << QStringLiteral("write %1: the text changed%2").arg(n).arg(where);
          }
        }
      }
      runs.push_back(std::move(fault));
    }
  }
  loads.Load();
  return runs;
}

QString EditingSweepTest::MeaningChange(const QStringList& Before, const QStringList& After, const TMeaningLicence& Licence) {
  const QString file = QDir::temp().filePath(QStringLiteral("meaning.pas"));
  TTextModuleLink before(file);
  before.LoadLines(Before);
  TTextModuleLink after(file);
  after.LoadLines(After);
  return JudgeMeaning(MeaningTypes(before.Module().get()), Before, LexLines(Before), MeaningTypes(after.Module().get()),
                      After, LexLines(After), Licence);
}

}  // namespace kyx::test::editing_sweep
