// Surrounding the selection (or the token or line at the cursor) with a template: the block
// style puts prefix and postfix lines around the selected lines, the single-line style inserts
// them into the lines at the selection's start and end, the multi-line style decorates every
// selected line. The new lines replace the old ones in one step and the cursor goes where the
// template's mark ">|<" says.
//
// Columns here are virtual: template lines and source lines have their leading tabs expanded.
#include "Editing/EditSynchronizers.h"
#include "Editing/EditingHooks.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/ModuleEditors.TextCommands.h"
#include "Editing/ModuleEditors.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/Surrounds.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/DebugLog.h"
#include "World/KvStrUtils.h"

#include <algorithm>

namespace kyx {

namespace {

const QString CursorMark = QStringLiteral(">|<");

// The lines of a template text (CR LF, CR or LF; a final break adds no line).
QStringList TemplateLines(const QString& Text) {
  TStringList lines;
  lines.SetText(Text);
  return lines.ToStringList();
}

// A template text on one line: every line break becomes one blank.
QString OneLine(QString Text) {
  Text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  Text.replace(u'\r', u' ');
  Text.replace(u'\n', u' ');
  return Text;
}

// Where the cursor goes, relative to the first replaced line.
struct TCursorTarget {
  int Line = 0;
  int Column = 0;
};

// Builds the new lines of one style into the editor's fragment.
class TSurroundBuilder {
public:
  TSurroundBuilder(TModuleEditor& AEditor, TRect& ARange, const TSurroundTemplateData& AData)
      : FEditor(AEditor), FRange(ARange), FData(AData), FTabWidth(AEditor.Options()->TabWidth()),
        FBlockIndention(AEditor.Options()->BlockIndention()), FFragment(*AEditor.Fragment()) {}

  TCursorTarget Target;

  void BuildBlock();
  void BuildSingleLine();
  void BuildMultiLine();

private:
  QString ExpandedLine(int LineNr) const { return ExpandLeadingTabs(FEditor.GetCodeLine(LineNr), FTabWidth); }
  // A range that ends at column 0 of a later line leaves that line out.
  bool DropEmptyLastLine() {
    if (FRange.Right != 0 || FRange.Bottom <= FRange.Top) return false;
    --FRange.Bottom;
    return true;
  }
  void AddTemplateLines(const QString& Text, const QString& Indentation);
  // Inserts Text (its mark taken out) into Line before the 1-based Index, padding the line
  // with blanks up to it; the mark sets the cursor target.
  void InsertInto(QString& Line, QString Text, int Index, int LineOffset);

  TModuleEditor& FEditor;
  TRect& FRange;
  const TSurroundTemplateData& FData;
  const int FTabWidth;
  const int FBlockIndention;
  TStrings& FFragment;
  bool FMarkFound = false;
};

void TSurroundBuilder::AddTemplateLines(const QString& Text, const QString& Indentation) {
  for (const QString& templateLine : TemplateLines(Text)) {
    QString line = ExpandLeadingTabs(templateLine, FTabWidth);
    const qsizetype mark = line.indexOf(CursorMark);
    if (mark >= 0) {
      line.remove(mark, CursorMark.size());
      Target = TCursorTarget{FFragment.Count(), static_cast<int>(mark)};
    }
    FFragment.Add(Indentation + line);
  }
}

void TSurroundBuilder::BuildBlock() {
  int codeIndention = FEditor.GetLeadWhiteSpaceCnt(FRange.Top);
  if (codeIndention == 0 && FEditor.IsEmptyCodeLine(FRange.Top)) {
    if (FRange.Top == FRange.Bottom && FRange.Left > 0) {
      codeIndention = FRange.Left;
    } else {
      for (int i = FRange.Top - 1; i >= 0; --i) {
        if (FEditor.IsEmptyCodeLine(i)) continue;
        codeIndention = FEditor.GetLeadWhiteSpaceCnt(i);
        break;
      }
    }
  }
  const int selectionIndention = codeIndention;
  if (DropEmptyLastLine()) FRange.Right = static_cast<int>(ExpandedLine(FRange.Bottom).size());
  int indentLevel = FData.IndentLevel;
  if (indentLevel < -1)
    codeIndention = 0;
  else if (indentLevel == -1)
    codeIndention = std::max(codeIndention - FBlockIndention, 0);
  indentLevel = std::max(indentLevel, 0);

  const QString codePadding(codeIndention, u' ');
  AddTemplateLines(FData.Prefix, codePadding);
  const TCursorTarget selectionStart{FFragment.Count(), FBlockIndention * indentLevel + selectionIndention};
  const QString selectionPadding(FBlockIndention * indentLevel, u' ');
  for (int i = FRange.Top; i <= FRange.Bottom; ++i) FFragment.Add(selectionPadding + ExpandedLine(i));
  AddTemplateLines(FData.Postfix, codePadding);
  // The cursor goes to the start of the surrounded text instead of to a mark, wherever the
  // mark stands.
  if (FData.CursorInSelection)
    Target = selectionStart;
  else
    Target.Column += codeIndention;
}

void TSurroundBuilder::InsertInto(QString& Line, QString Text, int Index, int LineOffset) {
  const qsizetype mark = Text.indexOf(CursorMark);
  if (mark >= 0) Text.remove(mark, CursorMark.size());
  const int length = static_cast<int>(Line.size());
  const int padding = std::max(Index - 1 - length, 0);
  KYX_ASSERT_MSG(Index >= 1, Format(u"Line=%d, Index=%d, I=%d", {length, Index, padding}));
  Line.append(QString(padding, u' '));
  Line.insert(Index - 1, Text);
  if (mark >= 0) {
    FMarkFound = true;
    Target = TCursorTarget{LineOffset, Index - 1 + static_cast<int>(mark)};
  }
}

void TSurroundBuilder::BuildSingleLine() {
  const QString prefix = OneLine(FData.Prefix);
  const QString postfix = OneLine(FData.Postfix);
  if (FRange.Top == FRange.Bottom) {
    QString line = ExpandedLine(FRange.Top);
    // The postfix goes in first, so that it does not move where the prefix goes.
    InsertInto(line, postfix, FRange.Right + 1, 0);
    const bool markInPostfix = FMarkFound;
    FMarkFound = false;
    InsertInto(line, prefix, FRange.Left + 1, 0);
    if (!FMarkFound && markInPostfix) Target.Column += static_cast<int>(QString(prefix).remove(CursorMark).size());
    FMarkFound = FMarkFound || markInPostfix;
    FFragment.Add(line);
  } else {
    QString top = ExpandedLine(FRange.Top);
    InsertInto(top, prefix, FRange.Left + 1, 0);
    FFragment.Add(top);
    for (int i = FRange.Top + 1; i < FRange.Bottom; ++i) FFragment.Add(FEditor.GetCodeLine(i));
    QString bottom = ExpandedLine(FRange.Bottom);
    InsertInto(bottom, postfix, FRange.Right + 1, FRange.Bottom - FRange.Top);
    FFragment.Add(bottom);
  }
  if (!FMarkFound) Target = TCursorTarget{0, FRange.Left};
}

void TSurroundBuilder::BuildMultiLine() {
  DropEmptyLastLine();
  const QString prefix = OneLine(FData.Prefix);
  const QString postfix = OneLine(FData.Postfix);
  for (int i = FRange.Top; i <= FRange.Bottom; ++i) {
    QString line = ExpandedLine(i);
    if (FData.CorrectQuotes) line.replace(QStringLiteral("'"), QStringLiteral("''"));
    qsizetype first = 0;
    while (first < line.size() && line[first].unicode() <= 32) ++first;
    line.insert(first, prefix);
    line.append(postfix);
    FFragment.Add(line);
  }
  Target = TCursorTarget{FFragment.Count() - 1, FFragment.Count() > 0 ? static_cast<int>(FFragment.Get(FFragment.Count() - 1).size()) : 0};
}

}  // namespace

void TModuleEditor::SurroundWith(const TStrings* ContextMacros, const QString& Wizard) {
  if (TEditSynchronizer* synchronizer = Synchronizer()) synchronizer->ForceSynchronization();
  TModuleEditBatch batch(*this);
  TSurroundTemplateData data;
  InitSurroundTemplateData(data);
  TEditorInterface* view = EditorInterface();
  if (!view) Abort();
  if (Wizard == u"ParenthesesWizard" && !view->HasSelection()) RunParenthesesSelectionWizard();

  TRect range;
  const bool hasSelection = view->GetVirtualSelRect(range);
  if (!hasSelection) {
    int line = 0;
    int column = 0;
    if (!view->GetVirtualCursorPos(line, column)) Abort();
    range = TRect{column, line, column, line};
  }

  TStringList macros;
  if (ContextMacros) {
    macros.Assign(ContextMacros);
  } else if (TModuleItem* module = GetModule()) {
    TCodeItem* item = nullptr;
    TCodeItem* container = nullptr;
    module->GetContainerAndItem(range.Top, range.Left, item, container);
    if (container && ClassKinds.Contains(container->Kind())) macros.SetValues(QStringLiteral("classname"), container->Name());
    if (item) macros.SetValues(QStringLiteral("membername"), item->Name());
  }
  macros.SetValues(QStringLiteral("token"), view->GetSelText());

  const TSourceLanguageKind language = GetModule() ? GetModule()->LanguageKind() : LanguageKind();
  if (!HandleSurroundWizard(Wizard, &macros, data, range)) {
    TSurroundTemplateContext context(sskDefault, language);
    context.SetMacros(&macros);
    // Without a cursor position on the screen the handler opens the pop-up at the mouse.
    TPoint position;
    if (view->GetCursorScreenPos(position)) context.SetPopupPosition(position);
    if (!EditingHooks().SurroundWithHandler(context, data)) return;
  }

  if (!hasSelection) {
    if (data.Style == stsSingleLine && data.WordSelect) {
      const QString line = ExpandLeadingTabs(GetCodeLine(range.Top), Options()->TabWidth());
      int start = range.Left + 1;
      QString token;
      if (ExtractLanguageTokenAtPos(language, line, start, token))
        range = TRect{start - 1, range.Top, start - 1 + static_cast<int>(token.size()), range.Top};
      else
        range = TRect{static_cast<int>(line.size()), range.Top, static_cast<int>(line.size()), range.Top};
    } else if (data.Style == stsDefault && data.SelectEntity) {
      if (!GetMethodBodyExtent(range))
        throw EKvToolsException(QStringLiteral("Cannot expand template: no method body at cursor position"));
    }
  }

  Fragment()->Clear();
  TSurroundBuilder builder(*this, range, data);
  switch (data.Style) {
    case stsDefault:
      builder.BuildBlock();
      break;
    case stsSingleLine:
      builder.BuildSingleLine();
      break;
    case stsMultiLine:
      builder.BuildMultiLine();
      break;
    default:
      OutputDebugStrFmt(u"SurroundWith: unknown template style %d", {static_cast<int>(data.Style)}, 0);
      Abort();
  }
  ReplaceFragment(nullptr, range.Top, true, range.Bottom - range.Top + 1);
  view->SetVirtualCursorPos(range.Top + builder.Target.Line, std::max(builder.Target.Column, 0));
}

bool TModuleEditor::HandleSurroundWizard(const QString& Wizard, TStrings* /*Context*/, TSurroundTemplateData& TemplateData,
                                         const TRect& /*Selection*/) {
  if (Wizard == u"ParenthesesWizard") {
    TemplateData.Prefix = QStringLiteral("(");
    TemplateData.Postfix = QStringLiteral(")>|<");
    TemplateData.IndentLevel = 0;
    TemplateData.Style = stsSingleLine;
    TemplateData.WordSelect = false;
    TemplateData.CursorInSelection = true;
    TemplateData.CorrectQuotes = false;
    return true;
  }
  if (Wizard == u"MultiLineWizard") {
    // The dialog fills the texts and flags of a multi-line template.
    TemplateData.Style = stsMultiLine;
    if (!EditingHooks().MultiLineSurroundDialog(TemplateData)) Abort();
    return true;
  }
  return false;
}

void TModuleEditor::RunParenthesesSelectionWizard() {}

}  // namespace kyx
