/*
 * Rewrites a Pascal with statement in the editor by working on whole source lines. Run drives it:
 * ExtractWithStatement has ReadStatement tokenize the routine and record the positions of with,
 * do, begin, end and the statements, then PostProcess derives from them the offered options, the
 * original lines and the variable proposal. After the dialog slot accepts, BuildConvertedCode cuts
 * a copy of the original lines through DeleteFragment, and Run writes the result back. The
 * recorded positions refer to the text as it was read, so extraction must come before building,
 * and the cuts run from the back of the statement to its front.
 */
#include "Wizards/WithExtractors.h"

#include "Editing/EditorInterfaces.h"
#include "Editing/ModuleEditors.h"
#include "Engine/IdentValidators.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Engine/Tokenizers.h"
#include "Parser/PascalParamDetectors.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Clipbrd.h"
#include "World/ClassEx.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include <algorithm>
#include <limits>

namespace kyx {

namespace {

// Indexed by the enum's numeric value, so the order here must match TWithConversionOption.
const char16_t* const OptionNames[WithConversionOptionCount] = {
    u"wcoRemoveWith", u"wcoRemoveBlock", u"wcoUnindentBlock", u"wcoAddLocalVar", u"wcoInsertMarkers", u"wcoSurroundWithBlock",
};

const QString StartMarker = QStringLiteral("//TODO: with start");
const QString EndMarker = QStringLiteral("// TODO: with end");

// Blank means no character above code 32, so control characters count as blank and an empty text
// does too. A non-breaking space (160) counts as text.
bool IsBlank(QStringView S) {
  for (QChar c : S)
    if (c.unicode() > 32) return false;
  return true;
}

// The width of the line's leading white space, tabs expanded to the next tab stop.
int LeadingWidth(const QString& Line, int TabWidth) {
  // With a tab width of 4, a space followed by a tab gives 1, then (1 / 4 + 1) * 4 = 4. A tab
  // width of 0 or less makes a tab count as one column.
  int width = 0;
  for (QChar c : Line) {
    if (c == u' ')
      ++width;
    else if (c == u'\t')
      width = TabWidth > 0 ? (width / TabWidth + 1) * TabWidth : width + 1;
    else
      break;
  }
  return width;
}

// The column just behind the token, on the token's start line: a "do" at column 8 gives 10. The
// tokenizer's line is 1-based and the stored one 0-based, hence the - 1.
TPoint After(const TKvBaseTokenizer& T) {
  return TPoint{T.TokenStartPos() + static_cast<int>(T.TokenView().size()), T.TokenStartLine() - 1};
}

TPoint Start(const TKvBaseTokenizer& T) { return TPoint{T.TokenStartPos(), T.TokenStartLine() - 1}; }

}  // namespace

QString WithConversionOptionName(TWithConversionOption Option) {
  const int i = static_cast<int>(Option);
  return i >= 0 && i < WithConversionOptionCount ? QString::fromUtf16(OptionNames[i]) : QString();
}

QString NoWithStatementMessage() {
  return QStringLiteral("No with statement found at cursor position, or unable to process statement.");
}

TWithStatementConverterWizard::TWithStatementConverterWizard(TModuleEditor* AEditor)
    : TPascalEditorWizard(AEditor),
      FConvertedCode(std::make_unique<TStringList>()),
      FOriginalCode(std::make_unique<TStringList>()),
      FPostContext(std::make_unique<TStringList>()),
      FPreContext(std::make_unique<TStringList>()),
      FStack(std::make_unique<TStringList>()),
      FVarName(QStringLiteral("Value")),
      FVarType(QStringLiteral("TObject")) {}

TWithStatementConverterWizard::~TWithStatementConverterWizard() = default;

// One slot shared by all wizards. It is returned by reference, so assigning to the result installs
// a dialog.
TWithConverterFormProc& TWithStatementConverterWizard::ExecuteFormProc() {
  static TWithConverterFormProc proc = [](TWithStatementConverterWizard&) { return true; };
  return proc;
}

void TWithStatementConverterWizard::ResetExecuteFormProc() {
  ExecuteFormProc() = [](TWithStatementConverterWizard&) { return true; };
}

// Without editor options, both the indent and the tab width fall back to 2.
int TWithStatementConverterWizard::BlockIndent() const { return Options() ? Options()->BlockIndention() : 2; }

int TWithStatementConverterWizard::TabWidth() const { return Options() ? Options()->TabWidth() : 2; }

int TWithStatementConverterWizard::TrackedFirstLine() const { return FLineTracks.empty() ? -1 : FLineTracks.front(); }

int TWithStatementConverterWizard::TrackedLastLine() const { return FLineTracks.size() < 2 ? -1 : FLineTracks[1]; }

// The set product drops whatever PostProcess did not offer, so a dialog cannot switch on, say,
// wcoRemoveBlock for a statement without a block.
void TWithStatementConverterWizard::SetConversionOptions(TWithConversionOptions Value) {
  FConversionOptions = Value * FAvailableOptions;
}

// Compares without regard to case, as Pascal does: "value" clashes with a local "Value".
bool TWithStatementConverterWizard::IsLocalName(const QString& Name) const {
  for (const QString& local : FLocalNames)
    if (SameText(local, Name.trimmed())) return true;
  return false;
}

// The identifier test comes first, so a name reported as declared is at least well formed. A
// language without a validator is treated like an invalid name.
QString TWithStatementConverterWizard::VarNameProblem(const QString& Name) const {
  const QString name = Name.trimmed();
  TSourceLanguage* language = TSourceLanguage::Instance(lanPascal);
  if (!language || !language->IdentValidator() || !language->IdentValidator()->IsValidSimpleIdent(name))
    return QStringLiteral("The variable name is not a valid identifier");
  if (IsLocalName(name)) return Format(u"%s is declared in the routine already", {name});
  return QString();
}

// Uses the name and expression of this moment, for example "Value := Form1.Canvas;". SetVarName
// does not refresh it, so a changed name needs another call or its own SetVarInitializer.
void TWithStatementConverterWizard::SetDefaultVarInitializer() {
  FVarInitializer = FVarName + QStringLiteral(" := ") + FWithIdent + u';';
}

void TWithStatementConverterWizard::Run() {
  TModuleEditBatch batch(*Editor());
  ExtractWithStatement();
  if (!FValid) {
    TInfoDialogMessage::Execute(this, NoWithStatementMessage());
    return;
  }
  const TWithConverterFormProc& proc = ExecuteFormProc();
  // An empty slot counts as a cancelled dialog.
  if (!proc || !proc(*this)) return;
  int line = -1;
  int column = 0;
  TProcItem* procImpl = nullptr;
  // The routine is looked up again after the dialog because the variable's declaration needs its
  // item. EAbort ends the command silently.
  if (!GetImplementationAtCursor(line, column, procImpl)) throw EAbort();
  SetConversionOptions(FConversionOptions);
  if (FConversionOptions.Contains(wcoAddLocalVar)) {
    // Checked before the first change to the text, so a refused name leaves the code and the
    // clipboard as they were.
    if (const QString problem = VarNameProblem(FVarName); !problem.isEmpty()) {
      TInfoDialogMessage::Execute(this, problem);
      return;
    }
  }
  BuildConvertedCode();
  // The track is taken before the edits because declaring the variable can add lines above the
  // statement. The cursor is later set from the tracked line, not from FWithPosition.Y.
  TLinetrack withLine = CreateLineTrack(FWithPosition.Y);
  TStrings* fragment = Fragment();
  fragment->Clear();
  fragment->AddStrings(*FConvertedCode);
  // Replaces as many lines as were read into FOriginalCode, starting at the with line. The
  // converted text may have more or fewer.
  ReplaceFragment(nullptr, FWithPosition.Y, false, FOriginalCode->Count());
  Clipboard().SetText(FClipboardText);
  if (FConversionOptions.Contains(wcoAddLocalVar)) AddLocalVarDeclaration(procImpl, FVarName, FVarType);
  if (TEditorInterface* view = EditorInterface()) view->SetCursorPos(withLine.Line(), FWithPosition.X - 1);
  FreeLineTrack(withLine);
}

// Clears the previous result first, so each early return leaves FValid false and the line lists
// empty. The positions are not cleared: those of begin and end mean something only while FHasBlock
// is set, and that of the semicolon only with FHasEndSemiColon.
void TWithStatementConverterWizard::ExtractWithStatement() {
  FValid = false;
  FHasBlock = false;
  FHasEndSemiColon = false;
  FStatementEndsOnSemiColon = false;
  FAvailableOptions = {};
  FConversionOptions = {};
  FOriginalCode->Clear();
  FPreContext->Clear();
  FPostContext->Clear();
  FConvertedCode->Clear();
  FStack->Clear();
  FLineTracks.clear();
  FWithIdent.clear();
  FLocalNames.clear();
  int line = -1;
  int column = 0;
  TProcItem* procImpl = nullptr;
  if (!Editor()->Code() || !GetImplementationAtCursor(line, column, procImpl) || !procImpl) return;
  try {
    if (!ReadStatement(procImpl)) return;
  } catch (const Exception&) {
    // A text the tokenizer cannot read is a statement the converter cannot take.
    return;
  }
  FValid = true;
  PostProcess(procImpl);
}

// Finds the statement's extent by tokens alone and returns false when it cannot be determined. It
// starts at the routine's beginning, not at the cursor's line, so that a comment or string opened
// earlier is read as such. Reading stops at the first token that cannot belong to the statement.
bool TWithStatementConverterWizard::ReadStatement(TProcItem* ProcImpl) {
  const TStrings* code = Editor()->Code();
  int cursorLine = -1;
  int cursorColumn = 0;
  if (!EditorInterface() || !EditorInterface()->GetCursorPos(cursorLine, cursorColumn)) return false;
  std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(code);
  TPascalTokenizer& t = *tokenizer;
  t.SetFilter(TTokens{tkComment});
  t.SetUseErrorToken(true);
  t.SetLinePos(ProcImpl->BeginLine() + 1, std::max(ProcImpl->BeginPos(), 1), false);
  const int limit = ProcImpl->BodyEndLine();
  const int limitPos = ProcImpl->BodyEndPos();
  // A body whose end the parser did not find has no limit to hold the statement to.
  if (limitPos == std::numeric_limits<int>::max()) return false;
  // Reads the next token; False at the end of the text, at an unreadable token, past the
  // routine's body and at a compiler directive (a conditional or included part of the
  // statement would make its extent a guess).
  const auto next = [&t, limit]() {
    const TTokenKind kind = t.ReadToken();
    if (kind == tkNone || kind == tkError || kind == tkDirective) return false;
    return t.TokenStartLine() - 1 <= limit;
  };
  // Finer than the line test in next: on the body's last line, a token starting at or behind
  // limitPos is outside as well.
  const auto pastBody = [&t, limit, limitPos]() {
    const int l = t.TokenStartLine() - 1;
    return l > limit || (l == limit && limitPos > 0 && t.TokenStartPos() >= limitPos);
  };

  // The first "with" of the cursor's line.
  FSubStatement = false;
  // The cursor's column plays no part. FSubStatement is overwritten for each token, so at the
  // break it describes the one directly before "with". This loop reads without next, so a
  // directive ahead of the statement does not refuse it.
  for (;;) {
    const TTokenKind kind = t.ReadToken();
    if (kind == tkNone || kind == tkError) return false;
    const int l = t.TokenStartLine() - 1;
    if (l > limit || l > cursorLine) return false;
    if (l == cursorLine && t.IsIdentToken(u"with")) break;
    FSubStatement = t.IsIdentToken(u"then") || t.IsIdentToken(u"else") || t.IsIdentToken(u"do") || t.IsSymbolToken(u":");
  }
  FWithPosition = Start(t);

  // The with expression up to "do": one expression only (a comma outside brackets lists
  // several), no statement end before it.
  t.Mark();
  // Counts open brackets so that only outer commas refuse: "with Get(A, B) do" meets its comma at
  // depth 1 and passes, "with A, B do" meets it at depth 0 and fails. A closing bracket without an
  // opening one fails too.
  int depth = 0;
  for (;;) {
    if (!next()) return false;
    if (t.IsSymbolToken(u"(") || t.IsSymbolToken(u"[")) {
      ++depth;
    } else if (t.IsSymbolToken(u")") || t.IsSymbolToken(u"]")) {
      if (--depth < 0) return false;
    } else if (depth == 0 && t.IsIdentToken(u"do")) {
      break;
    } else if (depth == 0 && (t.IsSymbolToken(u",") || t.IsSymbolToken(u";") || t.IsIdentToken(u"begin") ||
                              t.IsIdentToken(u"end") || t.IsIdentToken(u"with"))) {
      return false;
    }
  }
  FDoPosition = After(t);
  FWithIdent = t.FormatEndMark(false);
  if (FWithIdent.isEmpty()) return false;

  if (!next()) return false;
  // Trails the loop as the end of the last token taken. It becomes the statement's end when the
  // token that stops the loop belongs to the surrounding code.
  TPoint previous = FDoPosition;
  FStatementsStart = Start(t);
  // The statement's own "begin" is the bottom entry of the stack, so the "end" that empties the
  // stack is its partner.
  if (t.IsIdentToken(u"begin")) {
    FHasBlock = true;
    FBeginPosition = Start(t);
    FStack->Add(QStringLiteral("begin"));
    previous = After(t);
    if (!next()) return false;
    FStatementsStart = Start(t);
  }

  // The statements. Without a block, an "if" at the statement's own level takes one "else".
  int openIfs = 0;
  const auto top = [this]() { return FStack->Count() > 0 ? FStack->Get(FStack->Count() - 1) : QString(); };
  const auto pop = [this]() { FStack->Delete(FStack->Count() - 1); };
  for (;;) {
    if (t.IsIdentToken(u"end")) {
      // Nothing is open, so this "end" closes a block around the with statement: in "begin with X
      // do Foo end" the statement stops behind Foo, without a semicolon.
      if (FStack->Count() == 0) {
        FStatementsEnd = previous;
        return true;
      }
      if (SameText(top(), u"repeat")) return false;
      // An "end" beyond the body cannot close a block opened inside the statement. The case above
      // needs no such test, because there the "end" only marks where the statement stops.
      if (pastBody()) return false;
      pop();
      if (FStack->Count() == 0) {
        const TPoint endStart = Start(t);
        const TPoint endAfter = After(t);
        if (FHasBlock) {
          FStatementsEnd = previous;
          FEndPosition = endStart;
          // Read directly, not through next: the statement is complete by now, so whatever follows
          // may not refuse it. Only a semicolon is taken in.
          if (t.ReadToken() != tkNone && t.IsSymbolToken(u";") && t.TokenStartLine() - 1 <= limit) {
            FHasEndSemiColon = true;
            FStatementEndsOnSemiColon = true;
            FEndSemiColonPos = After(t);
          }
          return true;
        }
        FStatementsEnd = endAfter;
        // No block of its own, so the closed block was the statement's body or part of it, as in
        // "with X do try ... end;". The following token decides whether the statement goes on.
        const TTokenKind kind = t.ReadToken();
        if (kind != tkNone && t.TokenStartLine() - 1 <= limit) {
          if (t.IsSymbolToken(u";")) {
            FStatementsEnd = After(t);
            FStatementEndsOnSemiColon = true;
            return true;
          }
          if (t.IsIdentToken(u"else") && openIfs > 0) {
            // The "end" closed a then branch of the statement's own if: its else part follows.
            --openIfs;
            previous = After(t);
            if (!next()) return false;
            continue;
          }
        }
        return true;
      }
    } else if (t.IsIdentToken(u"asm") || t.IsIdentToken(u"begin") || t.IsIdentToken(u"case") ||
               t.IsIdentToken(u"try") || t.IsIdentToken(u"repeat")) {
      FStack->Add(t.Token().toLower());
    } else if (t.IsIdentToken(u"until")) {
      // Must pair with a "repeat" opened since the with. The loop then goes on, since the
      // condition up to the semicolon is still part of the statement.
      if (!SameText(top(), u"repeat")) return false;
      pop();
    } else if (FStack->Count() == 0) {
      if (t.IsIdentToken(u"if")) {
        ++openIfs;
      } else if (t.IsIdentToken(u"else")) {
        // Each "if" at this level can claim one "else". With none left it belongs to an "if"
        // around the statement: "if A then with X do Foo else Bar" ends behind Foo.
        if (openIfs == 0) {
          FStatementsEnd = previous;
          return true;
        }
        --openIfs;
      } else if (t.IsSymbolToken(u";")) {
        FStatementsEnd = After(t);
        FStatementEndsOnSemiColon = true;
        return true;
      }
    }
    if (pastBody()) return false;
    previous = After(t);
    if (!next()) return false;
  }
}

// Turns the positions into what the dialog shows and BuildConvertedCode needs: whole original
// lines, up to three lines of context on either side, options and proposals.
void TWithStatementConverterWizard::PostProcess(TProcItem* ProcImpl) {
  const TStrings* code = Editor()->Code();
  const int withLine = FWithPosition.Y;
  int lastLine = FStatementsEnd.Y;
  if (FHasBlock) lastLine = FHasEndSemiColon ? FEndSemiColonPos.Y : FEndPosition.Y;
  lastLine = std::min(std::max(lastLine, withLine), code->Count() - 1);
  for (int i = withLine; i <= lastLine; ++i) FOriginalCode->Add(code->Get(i));
  for (int i = std::max(withLine - 3, 0); i < withLine; ++i) FPreContext->Add(code->Get(i));
  for (int i = lastLine + 1; i <= std::min(lastLine + 3, code->Count() - 1); ++i) FPostContext->Add(code->Get(i));

  FAvailableOptions = {wcoRemoveWith, wcoUnindentBlock, wcoAddLocalVar};
  // The block of a with statement that is itself a branch or a loop's body ("then with X do
  // begin ... end") stays: without it only the first statement would belong to the branch.
  if (FHasBlock && !FSubStatement) FAvailableOptions += wcoRemoveBlock;
  TWithConversionOptions proposed = FAvailableOptions * TWithConversionOptions{wcoRemoveWith, wcoRemoveBlock, wcoUnindentBlock};
  const int tabWidth = TabWidth();
  // Unindenting is proposed only when the first statement's line is indented deeper than the with
  // line. In "with X do Foo;" both are the same line, so it stays available but is not
  // preselected.
  if (LeadingWidth(code->Get(FStatementsStart.Y), tabWidth) <= LeadingWidth(code->Get(withLine), tabWidth))
    proposed -= wcoUnindentBlock;
  FAvailableOptions += TWithConversionOptions{wcoAddLocalVar, wcoInsertMarkers};
  // The new block surrounds whole lines: only when no other code shares the statement's first
  // and last line (a comment after it may).
  int endColumn = FStatementsEnd.X;
  // FEndPosition is where "end" starts, so its three letters are added to get the column behind
  // it.
  if (FHasBlock) endColumn = FHasEndSemiColon ? FEndSemiColonPos.X : FEndPosition.X + 3;
  const QString rest = code->Get(lastLine).mid(std::max(endColumn - 1, 0)).trimmed();
  if (IsBlank(code->Get(withLine).left(std::max(FWithPosition.X - 1, 0))) && (rest.isEmpty() || rest.startsWith(u"//")))
    FAvailableOptions += wcoSurroundWithBlock;
  FConversionOptions = proposed;

  FClipboardText = FWithIdent + u'.';
  FVarName = QStringLiteral("Value");
  FVarType = QStringLiteral("TObject");
  SetDefaultVarInitializer();
  try {
    TCodeItem* container = nullptr;
    TCodeItem* item = nullptr;
    Editor()->GetContainerAndItem(container, item);
    std::unique_ptr<TCustomPascalParamDetector> detector = PascalEditor()->CreateParamDetectorInstance(container, ProcImpl);
    detector->BuildLocals(ProcImpl);
    // The names are collected before the type is looked up, so a failure in the lookup still
    // leaves them for VarNameProblem.
    for (int i = 0; i < detector->Locals().Count(); ++i) FLocalNames.append(detector->Locals().Params(i)->Name());
    const QString typeName = detector->GetExpressionType(FWithIdent).trimmed();
    if (!typeName.isEmpty() && !detector->IsDefaultTypeName(typeName)) FVarType = typeName;
  } catch (const Exception&) {
    // The type is a proposal: TObject stays.
  }
}

// Start and Stop are positions in the module, made relative to Lines through FirstLine; a range
// outside Lines changes nothing. For "  with X do Foo;" with columns 3 to 12, two blanks and "
// Foo;" are joined and the line stays. If only "  with X do" stands there, the rest is blank and
// the line goes.
void TWithStatementConverterWizard::DeleteFragment(TStrings& Lines, int FirstLine, TPoint Start, TPoint Stop,
                                                   std::vector<int>& Tracks) {
  const int a = Start.Y - FirstLine;
  const int b = Stop.Y - FirstLine;
  if (a < 0 || b < a || b >= Lines.Count()) return;
  const QString first = Lines.Get(a);
  const QString last = Lines.Get(b);
  const QString joined = first.left(std::max(Start.X - 1, 0)) + last.mid(std::max(Stop.X - 1, 0));
  const bool dropped = IsBlank(joined);
  // Deletes from the bottom up so that the remaining indexes stay valid.
  for (int i = b; i > a; --i) Lines.Delete(i);
  if (dropped)
    Lines.Delete(a);
  else
    Lines.Put(a, joined);
  const int removed = (b - a) + (dropped ? 1 : 0);
  if (removed == 0) return;
  for (size_t i = 0; i < Tracks.size(); ++i) {
    int& track = Tracks[i];
    if (track > b)
      track -= removed;
    else if (track >= a)
      // A line merged into the start line stays there; when that line went, the first
      // tracked line is the one that follows, the last the one before.
      track = (dropped && i > 0) ? a - 1 : a;
  }
}

void TWithStatementConverterWizard::BuildConvertedCode() {
  FConvertedCode->Clear();
  FConvertedCode->AddStrings(*FOriginalCode);
  const int w = FWithPosition.Y;
  FLineTracks = {FStatementsStart.Y - w, FStatementsEnd.Y - w};
  if (!FValid) return;
  // The "end" goes first, then "begin", then the with clause. Each cut leaves the text before it
  // in place, so the recorded positions still fit for the next one; the other order would shift
  // them.
  if (FHasBlock && FConversionOptions.Contains(wcoRemoveBlock)) {
    const TPoint endStop = FHasEndSemiColon ? FEndSemiColonPos : TPoint{FEndPosition.X + 3, FEndPosition.Y};
    DeleteFragment(*FConvertedCode, w, FEndPosition, endStop, FLineTracks);
    DeleteFragment(*FConvertedCode, w, FBeginPosition, TPoint{FBeginPosition.X + 5, FBeginPosition.Y}, FLineTracks);
  }
  if (FConversionOptions.Contains(wcoRemoveWith)) DeleteFragment(*FConvertedCode, w, FWithPosition, FDoPosition, FLineTracks);
  if (FConversionOptions.Contains(wcoUnindentBlock) && FConvertedCode->Count() > 0) {
    const int first = std::clamp(FLineTracks[0], 0, FConvertedCode->Count() - 1);
    const int last = std::clamp(FLineTracks[1], 0, FConvertedCode->Count() - 1);
    if (first <= last) UnIndentStrings(*FConvertedCode, first, last, BlockIndent(), TabWidth());
  }
  const int withIndent = FOriginalCode->Count() > 0 ? LeadingWidth(FOriginalCode->Get(0), TabWidth()) : 0;
  // The added frame sits one block level left of the with, never below column 0: a with indented
  // by 4 and a block indent of 2 give "begin" at 2 and the initializer at 4.
  const QString outer(std::max(withIndent - BlockIndent(), 0), u' ');
  if (FConversionOptions.Contains(wcoAddLocalVar)) FConvertedCode->Insert(0, QString(withIndent, u' ') + FVarInitializer);
  if (FConversionOptions.Contains(wcoSurroundWithBlock)) {
    FConvertedCode->Insert(0, outer + QStringLiteral("begin"));
    // The new "end" takes a semicolon only if the statement had one. Otherwise an "else" may
    // follow, and Pascal allows no semicolon before it.
    FConvertedCode->Add(outer + (FStatementEndsOnSemiColon ? QStringLiteral("end;") : QStringLiteral("end")));
  }
  if (FConversionOptions.Contains(wcoInsertMarkers)) {
    FConvertedCode->Insert(0, outer + StartMarker);
    FConvertedCode->Add(outer + EndMarker);
  }
}

void InitializeWithExtractors() {
  RegisterModuleEditorWizard(ModuleEditorWizardClassOf<TWithStatementConverterWizard>());
}

void FinalizeWithExtractors() {
  UnregisterModuleEditorWizard(ModuleEditorWizardClassOf<TWithStatementConverterWizard>());
  TWithStatementConverterWizard::ResetExecuteFormProc();
}

}  // namespace kyx
