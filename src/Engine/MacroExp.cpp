/*
 * Expands tagged macro references in text, line by line. SetInput hands a line to Expand, which
 * looks up each well-formed reference, reads its parameters and calls ExpandReference; that runs
 * the macro's lines through a child expander and returns the result to be spliced into the output.
 * Children find macros through their parent chain, so parameters shadow outer macros of the same
 * name. Cycle, depth and size checks use the same chain, with the size total kept at the root.
 * ExpandMacros wraps all this for a list of name=text entries.
 */
#include "Engine/MacroExp.h"

#include "Platform/Rtl/Classes.h"
#include "World/Dictionaries.h"

#include <vector>

namespace kyx {

namespace {

// Only ASCII letters, digits and the underscore count; another letter, such as an umlaut, ends the
// name during scanning.
bool IsMacroNameChar(QChar C) {
  const char16_t u = C.unicode();
  return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_';
}

bool IsBlankChar(QChar C) { return C.unicode() <= 32; }

bool HasCharAbove32(const QString& S) {
  for (QChar c : S)
    if (c.unicode() > 32) return true;
  return false;
}

// The deepest context that may still expand a reference: sixteen levels (0 to 15) work.
constexpr int cMaxExpansionDepth = 15;
// The fixed number the too-many-levels message shows.
constexpr int cExpansionLevels = 16;
// Input lines of this length or longer are cut in messages.
constexpr int cMaxShownInput = 64;
// An input of 63 characters is shown whole; one of 64 is cut to 59 plus three dots, 62 in all.
constexpr int cShownInputPrefix = 59;
// What one root expansion may insert in all: the characters of every expanded reference at
// every level count, so references that fan out (each macro naming the next several times)
// stop long before they exhaust memory.
constexpr qint64 cMaxExpansionSize = 1000000;

}  // namespace

// --- TMacro ------------------------------------------------------------------------------

TMacro::TMacro(const QString& AName)
    : FLines(std::make_unique<TStringList>()), FParameters(std::make_unique<TStringList>()) {
  WireStrings(*FLines);
  WireStrings(*FParameters);
  SetName(AName);
}

TMacro::~TMacro() = default;

void TMacro::WireStrings(TStringList& Strings) {
  // A change in either list is reported as a change of the macro, with the macro as sender.
  // OnChange is looked up at call time, so a handler assigned later still takes effect.
  Strings.OnChange = [this](TObject*) {
    if (OnChange) OnChange(this);
  };
}

int TMacro::Compare(void* Key1, void* Key2) {
  // The keys are pointers to the name strings that KeyOf hands out, and the comparison ignores
  // case.
  return CompareText(*static_cast<const QString*>(Key1), *static_cast<const QString*>(Key2));
}

void* TMacro::KeyOf(TListable* Item) { return &static_cast<TMacro*>(Item)->FName; }

void TMacro::SetName(const QString& Value) {
  const QString name = Trim(Value);
  if (name == FName) return;
  if (name.isEmpty()) throw EKvToolsException(QStringLiteral("Empty macro identifiers not allowed"));
  // The validation runs before the assignment, so a handler that throws leaves the old name in
  // place.
  if (OnValidateRename) OnValidateRename(this, name);
  FName = name;
  if (OnNameChange) OnNameChange(this);
}

// --- TMacroExpander ------------------------------------------------------------------------

TMacroExpander::TMacroExpander(TMacroExpander* AParent, const QString& AStartTag, const QString& AEndTag)
    : FAliases(std::make_unique<TDictionary>()),
      FMacros(std::make_unique<TEditableList>(ListableClassOf<TMacro>())),
      FOutput(std::make_unique<TStringList>()),
      FParent(AParent) {
  SetStartTag(AStartTag);
  SetEndTag(AEndTag);
  // The macros stay in the order added; duplicate names are refused by the list.
  FMacros->SetSorted(false);
  FMacros->SetDuplicates(dupDestroy);
  // Only a child expander owns its macros, which are the parameters made for one reference. A root
  // leaves its macros to whoever added them.
  FMacros->SetOwnesItems(FParent != nullptr);
}

TMacroExpander::~TMacroExpander() = default;

void TMacroExpander::SetStartTag(const QString& Value) {
  // An empty tag would match at every position without using up any text, and the scan in Expand
  // could not advance.
  if (Value.isEmpty()) throw EKvToolsException(QStringLiteral("Empty StartTag"));
  FStartTag = Value;
}

void TMacroExpander::SetEndTag(const QString& Value) {
  // After a macro name "(" opens the parameter list, so an end tag starting with it would be
  // ambiguous.
  if (Value.isEmpty() || Value.startsWith(u'('))
    throw EKvToolsException(Format(u"Illegal EndTag %s", {Value}));
  FEndTag = Value;
}

TMacro* TMacroExpander::Macros(int Index) const { return static_cast<TMacro*>(static_cast<TListable*>(FMacros->Get(Index))); }

int TMacroExpander::MacroCount() const { return FMacros->Count(); }

bool TMacroExpander::ThroughputUndefined() const {
  // The root's flag decides for the whole chain, so nested references are treated like those in
  // the input text.
  const TMacroExpander* root = this;
  while (root->FParent) root = root->FParent;
  return root->FThroughputUndefined;
}

TMacro* TMacroExpander::AddMacro(TMacro* AMacro) {
  FMacros->Add(static_cast<TListable*>(AMacro));
  return AMacro;
}

TMacro* TMacroExpander::AddPhrase(const QString& AName, const QString& Text) {
  auto macro = std::make_unique<TMacro>(AName);
  macro->Lines()->SetText(Text);
  if (macro->Lines()->Count() == 0) macro->Lines()->Add(QString());
  // The list frees a refused macro itself.
  return AddMacro(macro.release());
}

bool TMacroExpander::FindUnaliasedMacro(const QString& AName, TMacro*& AMacro) const {
  // The search runs from the innermost context outwards and the first match wins, which is how a
  // parameter hides a caller's macro.
  for (const TMacroExpander* context = this; context; context = context->FParent)
    for (int i = 0; i < context->MacroCount(); ++i) {
      TMacro* macro = context->Macros(i);
      if (SameText(macro->Name(), AName)) {
        AMacro = macro;
        return true;
      }
    }
  AMacro = nullptr;
  return false;
}

bool TMacroExpander::FindAliasedMacro(const QString& AName, TMacro*& AMacro) const {
  for (const TMacroExpander* context = this; context; context = context->FParent) {
    const QString target = context->FAliases->Values(AName);
    // The nearest context that knows the alias decides: if its target is missing, outer aliases
    // are not tried. The target is searched from this context again, and only among real names, so
    // aliases do not chain.
    if (!target.isEmpty()) return FindUnaliasedMacro(target, AMacro);
  }
  AMacro = nullptr;
  return false;
}

bool TMacroExpander::FindMacro(const QString& AName, TMacro*& AMacro) {
  // Real names in the whole chain are tried before aliases. The result is remembered, null
  // included, because children compare their own finds with it to detect cycles.
  const bool found = FindUnaliasedMacro(AName, AMacro) || FindAliasedMacro(AName, AMacro);
  FCurMacro = AMacro;
  return found;
}

int TMacroExpander::StartTagPos(const QString& Line) const {
  // The result is 1-based, and 0 means that the line has no start tag.
  return static_cast<int>(Line.indexOf(FStartTag, 0, Qt::CaseSensitive)) + 1;
}

int TMacroExpander::ExpansionDepth() const {
  int depth = 0;
  // A root has depth 0 and each enclosing expander adds one.
  for (const TMacroExpander* context = FParent; context; context = context->FParent) {
    if (context == this) throw EKvToolsException(QStringLiteral("Cycle error in CheckExpansionDepth"));
    ++depth;
  }
  return depth;
}

void TMacroExpander::SetInput(const QString& Value) {
  // The line is stored before expansion because Error quotes it. In a child this is the argument
  // or macro line being expanded, not the root's input.
  FInput = Value;
  Expand(Value);
}

void TMacroExpander::Error(const QString& Msg, bool Fatal) {
  const QString shown = FInput.size() < cMaxShownInput ? FInput : FInput.left(cShownInputPrefix) + QStringLiteral("...");
  // Only the nearest context with a handler is told. A fatal error is reported there first and
  // then thrown.
  for (TMacroExpander* context = this; context; context = context->FParent)
    if (context->OnError) {
      context->OnError(this, Format(u"Error expanding: %s in line %s", {Msg, shown}));
      break;
    }
  if (Fatal) throw EMacroExpansionError(QStringLiteral("Error expanding line\r") + shown + u'\r' + Msg);
}

void TMacroExpander::UndefinedMacro(const QString& AName) {
  Error(Format(u"Undefined macro %s", {AName}), !FIgnoreUndefinedMacros);
}

void TMacroExpander::ExtractParameters(QString& Rest, QStringList& Args, const QString& MacroName) {
  // A reference without parentheses has no arguments, and Rest stays untouched.
  if (!Rest.startsWith(u'(')) return;
  int parens = 0;
  int brackets = 0;
  bool quoted = false;
  bool closed = false;
  int argStart = 1;
  int i = 1;
  QStringList raw;
  for (; i < Rest.size(); ++i) {
    const QChar c = Rest[i];
    if (c == u'\'') {
      quoted = !quoted;
    } else if (c == u'(') {
      ++parens;
    } else if (c == u')') {
      if (--parens < 0) {
        raw << Rest.mid(argStart, i - argStart);
        closed = true;
        break;
      }
    } else if (c == u'[') {
      ++brackets;
    } else if (c == u']') {
      // A comma separates arguments only outside nested parentheses, brackets and quotes: "(a,
      // f(b, c), [d, e])" yields a, f(b, c) and [d, e].
      --brackets;
    } else if (c == u',' && parens == 0 && brackets == 0 && !quoted) {
      raw << Rest.mid(argStart, i - argStart);
      argStart = i + 1;
    }
  }
  if (!closed || quoted || brackets > 0)
    Error(Format(u"Syntax error in parameter list for macro %s", {MacroName}), true);
  for (const QString& arg : raw) {
    const QString trimmed = Trim(arg);
    // Blank arguments are dropped, so "(a,,b)" counts as two and "()" as none when the caller
    // compares the count with the macro's parameters.
    if (!trimmed.isEmpty()) Args << trimmed;
  }
  // The fatal error above throws, so here i is the index of the closing parenthesis, which is
  // removed along with the list.
  Rest.remove(0, i + 1);
}

// A missing end tag is reported but not fatal; the text stays in Rest and expansion goes on with
// it.
void TMacroExpander::RemoveEndTag(QString& Rest) {
  Rest = TrimLeft(Rest);
  if (Rest.startsWith(FEndTag, Qt::CaseInsensitive))
    Rest.remove(0, FEndTag.size());
  else
    Error(Format(u"No end tag or illegal end tag %s found", {FEndTag}), false);
}

void TMacroExpander::ChargeExpansion(const QStringList& Lines, qsizetype Indent, const QString& MacroName) {
  TMacroExpander* root = this;
  while (root->FParent) root = root->FParent;
  // Three lines of 10 characters at indent 4 cost 30 + 4 * 2 = 38. The root's total carries over
  // from one input line to the next.
  qint64 size = 0;
  for (const QString& line : Lines) size += line.size();
  // Every line after the first is indented by the output line it continues.
  if (Lines.size() > 1) size += Indent * (Lines.size() - 1);
  root->FExpansionSize += size;
  if (root->FExpansionSize > cMaxExpansionSize) Error(Format(u"Expansion too large in macro %s", {MacroName}), true);
}

QStringList TMacroExpander::ExpandReference(TMacro* AMacro, const QStringList& Args) {
  // The child inherits the tags and reaches the caller's macros through its parent link. The
  // caller must have checked that there are as many arguments as parameters, since they are paired
  // by index.
  TMacroExpander child(this, FStartTag, FEndTag);
  // Every argument is expanded before any parameter is defined: an argument sees the
  // caller's macros, not the other parameters.
  std::vector<std::unique_ptr<TMacro>> params;
  for (int i = 0; i < Args.size(); ++i) {
    child.SetInput(Args[i]);
    auto param = std::make_unique<TMacro>(AMacro->Parameters()->Get(i));
    param->Lines()->AddStrings(*child.Output());
    // The same child expands the body later, so argument text left in its output would end up in
    // the result.
    child.Output()->Clear();
    params.push_back(std::move(param));
  }
  // Ownership passes to the child, which frees the parameters when this method returns.
  for (auto& param : params) child.AddMacro(param.release());
  for (int i = 0; i < AMacro->Lines()->Count(); ++i) child.SetInput(AMacro->Lines()->Get(i));
  return child.Output()->ToStringList();
}

void TMacroExpander::Expand(const QString& Line) {
  // With expansion switched off the line goes to the output unchanged, tags included.
  if (!FExpanding) {
    FOutput->Add(Line);
    return;
  }
  // The variable out holds finished text and rest what is still to be scanned; each pass moves
  // text from rest or removes it, so the loop ends.
  QString out;
  QString rest = Line;
  const int startLen = static_cast<int>(FStartTag.size());
  for (;;) {
    // A start tag counts only with an end tag somewhere after it.
    const int p = static_cast<int>(rest.indexOf(FStartTag, 0, Qt::CaseSensitive));
    if (p < 0 || rest.indexOf(FEndTag, p + startLen, Qt::CaseSensitive) < 0) break;
    const int n = static_cast<int>(rest.size());
    int i = p + startLen;
    while (i < n && IsBlankChar(rest[i])) ++i;
    const int nameStart = i;
    while (i < n && IsMacroNameChar(rest[i])) ++i;
    const QString name = rest.mid(nameStart, i - nameStart);
    int j = i;
    while (j < n && IsBlankChar(rest[j])) ++j;
    const bool wellFormed =
        !name.isEmpty() && i < n && j < n &&
        ((rest[j] == u'(' && j < n - 1) || QStringView(rest).mid(j).startsWith(FEndTag, Qt::CaseInsensitive));
    if (!wellFormed) {
      // A start tag without a proper reference is plain text. Scanning resumes right behind it, so
      // a later reference on the line is still found.
      out += rest.left(p + startLen);
      rest.remove(0, p + startLen);
      continue;
    }
    TMacro* macro = nullptr;
    if (FindMacro(name, macro)) {
      out += rest.left(p);
      // This leaves rest starting at the parenthesis or the end tag, as ExtractParameters and
      // RemoveEndTag expect.
      rest.remove(0, j);
      // The walk starts at the parent because FindMacro has just stored this macro in the current
      // context, which would always match.
      for (const TMacroExpander* context = FParent; context; context = context->FParent)
        if (context->FCurMacro == macro) Error(Format(u"Cyclic references in macro %s", {macro->Name()}), true);
      if (ExpansionDepth() > cMaxExpansionDepth)
        Error(Format(u"Too many levels (%d) in macro %s", {cExpansionLevels, macro->Name()}), true);
      QStringList args;
      ExtractParameters(rest, args, macro->Name());
      const int paramCount = macro->Parameters()->Count();
      if (args.size() > paramCount)
        Error(Format(u"Too many parameters (%d) for macro %s", {static_cast<int>(args.size()), name}), true);
      if (args.size() < paramCount)
        Error(Format(u"Not enough parameters (%d) for macro %s", {static_cast<int>(args.size()), name}), true);
      RemoveEndTag(rest);
      const QStringList lines = ExpandReference(macro, args);
      // References nested in the macro were charged during their own expansion, so the limit can
      // stop the recursion before this point.
      ChargeExpansion(lines, out.size(), macro->Name());
      const int k = static_cast<int>(lines.size());
      if (k == 1) {
        out += lines[0];
      } else if (k >= 2) {
        // Later lines are aligned under the column where the reference stood. With out at "x := "
        // and the lines a, b and c, the output gets "x := a" and "     b", while "     c" stays in
        // out to take the text after the reference.
        const QString indent(out.size(), QChar(u' '));
        FOutput->Add(out + lines[0]);
        for (int m = 1; m < k - 1; ++m) FOutput->Add(indent + lines[m]);
        out = indent + lines[k - 1];
      }
    } else if (ThroughputUndefined()) {
      // Only the start tag is passed on, so references inside the parameters still expand: with A
      // defined as x, "<!U(<!A!>)!>" becomes "<!U(x)!>".
      out += rest.left(p + startLen);
      rest.remove(0, p + startLen);
    } else {
      out += rest.left(p);
      rest.remove(0, j);
      // Unless this throws, the reference is dropped together with its parameter list and end tag.
      UndefinedMacro(name);
      QStringList args;
      ExtractParameters(rest, args, name);
      RemoveEndTag(rest);
    }
  }
  out += rest;
  // A line that held only references expanding to nothing disappears.
  if (Line.contains(FStartTag, Qt::CaseSensitive) && !HasCharAbove32(out)) return;
  // A blank input line without a start tag is kept, as the test above asks for the tag first.
  FOutput->Add(out);
}

// --- functions ---------------------------------------------------------------------------

QString ExpandMacros(const QString& Text, const TStrings& Macros) {
  if (Text.isEmpty()) return QString();
  // The root expander does not own its macros, so this list frees them. It is declared first and
  // therefore destroyed after the expander.
  TObjectList owned(true);
  TMacroExpander root(nullptr, QStringLiteral("<!"), QStringLiteral("!>"));
  root.SetThroughputUndefined(true);
  root.SetIgnoreUndefinedMacros(true);
  for (int i = 0; i < Macros.Count(); ++i) {
    const QString entry = Macros.Get(i);
    // The first equals sign splits the entry, so "A=x=1" defines A as "x=1"; entries without one
    // are skipped.
    const qsizetype eq = entry.indexOf(u'=');
    if (eq < 0) continue;
    owned.Add(root.AddPhrase(entry.left(eq), entry.mid(eq + 1)));
  }
  TStringList lines;
  lines.SetText(Text);
  for (int i = 0; i < lines.Count(); ++i) root.SetInput(lines.Get(i));
  QString result;
  // Each output line gets a line break, the last one included, whether or not Text ended with one.
  for (int i = 0; i < root.Output()->Count(); ++i) result += root.Output()->Get(i) + QStringLiteral("\r\n");
  return result;
}

// Uses the same character test as the scan in Expand, so an accepted name can be written in a
// reference. A leading digit is allowed.
bool IsValidMacroIdent(const QString& AName) {
  if (AName.isEmpty()) return false;
  for (QChar c : AName)
    if (!IsMacroNameChar(c)) return false;
  return true;
}

}  // namespace kyx
