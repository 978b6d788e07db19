// The with-statement converter: removes the Pascal "with" statement at the editor cursor. It
// deletes the with clause and, on request, the statement's "begin" and "end", unindents the
// statements, surrounds them with a new block, adds marker comments, declares and initialises
// a local variable for the with expression, and puts a qualifier ("Expr." or "Value.") on the
// clipboard so that the user can qualify the members the with statement made implicit.
//
// Positions are a 1-based column (X) and a 0-based line (Y) of the module's code.
//
// What the converter cannot take whole it refuses, changing nothing: no with statement on the
// cursor's line, a "with" without "do", several with expressions ("with A, B do"), a
// conditional or include directive inside the statement, a statement that runs past the
// routine's body or to the end of the text.
#pragma once

#include "Editing/PascalEditors.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Types.h"
#include "World/DataTyp.h"
#include "Platform/Rtl/Sets.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kyx {

enum TWithConversionOption : uint8_t {
  wcoRemoveWith,
  wcoRemoveBlock,
  wcoUnindentBlock,
  wcoAddLocalVar,
  wcoInsertMarkers,
  wcoSurroundWithBlock,
};
inline constexpr int WithConversionOptionCount = wcoSurroundWithBlock + 1;
using TWithConversionOptions = TSet<TWithConversionOption, 8>;

// The option's name ("wcoRemoveWith" ...), as the dialog keeps it.
QString WithConversionOptionName(TWithConversionOption Option);

// The message of a refused conversion.
QString NoWithStatementMessage();

class TWithStatementConverterWizard;
// The dialog: True on OK, with the chosen settings written to the wizard.
using TWithConverterFormProc = std::function<bool(TWithStatementConverterWizard& Wizard)>;

class TWithStatementConverterWizard : public TPascalEditorWizard {
public:
  explicit TWithStatementConverterWizard(TModuleEditor* AEditor);
  ~TWithStatementConverterWizard() override;
  static TSourceLanguages SupportedLanguages() { return {lanPascal}; }

  // In one edit batch: finds the statement (refusing with the message), runs the dialog slot,
  // replaces the statement's lines by the converted ones, puts the qualifier on the clipboard,
  // declares the variable when asked and puts the cursor at the with statement's position.
  void Run() override;

  // Reads the with statement at the cursor (needs the editor's batch); Valid() tells whether
  // one was found. Proposes the options, the qualifier and the variable with its type.
  void ExtractWithStatement();
  // The converted lines from the original ones and the chosen options (also for previews).
  void BuildConvertedCode();
  // The chosen options: Value limited to the available ones.
  void SetConversionOptions(TWithConversionOptions Value);
  // The initializer "<name> := <with expression>;".
  void SetDefaultVarInitializer();

  // Whether Name is a parameter or local of the routine (or of the routines around it).
  bool IsLocalName(const QString& Name) const;
  // Why Name cannot be the new variable (no identifier, or declared already); empty when it can.
  QString VarNameProblem(const QString& Name) const;

  // The class-wide dialog slot. Its default accepts the proposed options and variable.
  static TWithConverterFormProc& ExecuteFormProc();
  // The slot back at its default.
  static void ResetExecuteFormProc();

  TWithConversionOptions AvailableOptions() const { return FAvailableOptions; }
  TWithConversionOptions ConversionOptions() const { return FConversionOptions; }
  const TStrings* ConvertedCode() const { return FConvertedCode.get(); }
  const TStrings* OriginalCode() const { return FOriginalCode.get(); }
  const TStrings* PreContext() const { return FPreContext.get(); }
  const TStrings* PostContext() const { return FPostContext.get(); }
  const QString& ClipboardText() const { return FClipboardText; }
  void SetClipboardText(const QString& Value) { FClipboardText = Value; }
  const QString& VarInitializer() const { return FVarInitializer; }
  void SetVarInitializer(const QString& Value) { FVarInitializer = Value; }
  const QString& VarName() const { return FVarName; }
  void SetVarName(const QString& Value) { FVarName = Value; }
  const QString& VarType() const { return FVarType; }
  void SetVarType(const QString& Value) { FVarType = Value; }
  const QString& WithIdent() const { return FWithIdent; }
  bool Valid() const { return FValid; }
  bool HasBlock() const { return FHasBlock; }
  bool HasEndSemiColon() const { return FHasEndSemiColon; }
  bool StatementEndsOnSemiColon() const { return FStatementEndsOnSemiColon; }
  bool SubStatement() const { return FSubStatement; }
  TPoint WithPosition() const { return FWithPosition; }
  TPoint DoPosition() const { return FDoPosition; }
  TPoint BeginPosition() const { return FBeginPosition; }
  TPoint EndPosition() const { return FEndPosition; }
  TPoint EndSemiColonPos() const { return FEndSemiColonPos; }
  TPoint StatementsStart() const { return FStatementsStart; }
  TPoint StatementsEnd() const { return FStatementsEnd; }
  // The tracked first and last statement lines of the converted code (after BuildConvertedCode).
  int TrackedFirstLine() const;
  int TrackedLastLine() const;

  // Deletes the text from Start to Stop (Stop not included) of Lines, whose line 0 is the code
  // line FirstLine: on one line the characters go and the line with them when only white
  // space remains; across lines the text before Start and from Stop on become one line in
  // place of all of them, dropped when only white space. Tracked lines move with the lines.
  static void DeleteFragment(TStrings& Lines, int FirstLine, TPoint Start, TPoint Stop, std::vector<int>& Tracks);

private:
  bool ReadStatement(TProcItem* ProcImpl);
  void PostProcess(TProcItem* ProcImpl);
  int BlockIndent() const;
  int TabWidth() const;

  TWithConversionOptions FAvailableOptions;
  TPoint FBeginPosition;
  QString FClipboardText;
  TWithConversionOptions FConversionOptions;
  std::unique_ptr<TStringList> FConvertedCode;
  TPoint FDoPosition;
  TPoint FEndPosition;
  TPoint FEndSemiColonPos;
  bool FHasBlock = false;
  bool FHasEndSemiColon = false;
  std::vector<int> FLineTracks;
  std::unique_ptr<TStringList> FOriginalCode;
  std::unique_ptr<TStringList> FPostContext;
  std::unique_ptr<TStringList> FPreContext;
  std::unique_ptr<TStringList> FStack;
  bool FStatementEndsOnSemiColon = false;
  TPoint FStatementsEnd;
  TPoint FStatementsStart;
  bool FValid = false;
  QString FVarInitializer;
  QString FVarName;
  QString FVarType;
  QString FWithIdent;
  TPoint FWithPosition;
  // The token before "with" makes it a sub-statement ("then", "else", "do", a case label).
  bool FSubStatement = false;
  // The parameters and locals the routine has already.
  QStringList FLocalNames;
};

// Unit start-up: registers the wizard with the wizard registry; the shutdown unregisters it
// and puts the dialog slot back at its default.
void InitializeWithExtractors();
void FinalizeWithExtractors();

}  // namespace kyx
