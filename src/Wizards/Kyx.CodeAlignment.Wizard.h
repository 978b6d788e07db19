// The code alignment wizard: lines up chosen tokens (colons, equal signs, read and write,
// comments, ...) in the selected lines by inserting blanks before their last occurrence in
// each line, each token at the rightmost column where it occurs in the selection.
#pragma once

#include "Common/Kyx.CodeAlignment.Types.h"
#include "Editing/ModuleEditors.h"
#include "World/DataTyp.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kyx {

// The dialog that chooses the tokens: answers True on OK with Tokens set to the checked ones.
// The forms library installs the real dialog; the default answers the stored alignments.
using TCodeAlignmentDialogProc = std::function<bool(TCodeAlignmentTokens& Tokens)>;
TCodeAlignmentDialogProc& CodeAlignmentDialogProc();
// The alignments chosen last, kept between runs.
TCodeAlignmentTokens& StoredCodeAlignments();

class TCodeAlignmentWizard : public TModuleEditorWizard {
public:
  using TModuleEditorWizard::TModuleEditorWizard;
  static TSourceLanguages SupportedLanguages() { return {lanUndefined, lanPascal}; }

  // "Please, select multiple lines of text to align" without a selection of two lines or more
  // (a selection ending at column 0 leaves its last line out); Cancel changes nothing.
  void Run() override;
  // Runs the dialog slot; True on OK.
  bool ShowDialog();

  // The 1-based column of the last occurrence of Token in Line; 0 when there is none. A
  // comment counts when it opens with the token's text; other tokens must equal it exactly.
  static int LastTokenPositionInLine(const QString& Line, TCodeAlignmentToken Token);
  // The largest of the lines' last positions.
  static int LastTokenPosition(const QStringList& Lines, TCodeAlignmentToken Token);
  // Blanks before the token's last occurrence in each line where it lies left of Column.
  static void AlignTokenAtColumn(QStringList& Lines, TCodeAlignmentToken Token, int Column);
  // Aligns the tokens from left to right.
  static void DoAlignment(QStringList& Lines, TCodeAlignmentTokens Tokens);
};

void InitializeCodeAlignmentWizard();
void FinalizeCodeAlignmentWizard();

}  // namespace kyx
