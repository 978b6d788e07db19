/*
 * Builds the explorer's operation table as text lines and registers its entries with the usage
 * logger. The lines come from the explorer's action table and, after the actions of each group,
 * from a short list of plain operations. SplitExplorerOperation takes apart what
 * ExplorerOperationLines puts together, so the two must agree on the separator and the order of
 * the parts.
 */
#include "IDEExplorer/Explorer/ExplorerOperations.h"

#include "IDEExplorer/Explorer/ExplorerActions.h"
#include "Platform/Rtl/SysUtils.h"
#include "ToolsApi/UsageLogger.h"

namespace kyx {

namespace {

// The operations that are not actions, each at the end of its group.
struct TPlainOperation {
  TExplorerActionList List;
  const char* Name;
};
const TPlainOperation PlainOperations[] = {
    {xalContents, "Drag Drop Classes"}, {xalContents, "Related Classes"},  {xalContents, "Interface Wizard"},
    {xalDetails, "Change Visibility"},  {xalDetails, "Convert Member"},    {xalDetails, "Drag Drop Members"},
};

}  // namespace

QString ExplorerOperationGroup(int ActionList) {
  switch (ActionList) {
    case xalMain: return QStringLiteral("Explorer Main");
    case xalContents: return QStringLiteral("Contents View");
    case xalDetails: return QStringLiteral("Members View");
    default: return QString();
  }
}

QStringList ExplorerOperationLines() {
  QStringList Lines;
  for (const TExplorerActionList List : {xalMain, xalContents, xalDetails}) {
    const QString Group = ExplorerOperationGroup(List);
    for (const TExplorerActionDef& Def : ExplorerActionTable())
      if (Def.List == List)
        Lines << Group + u'=' + QString::fromLatin1(Def.Name) + u'=' + QString::fromLatin1(Def.Caption);
    // Runs after the action loop so that these entries close the group; having no caption, they
    // use their name as the description too.
    for (const TPlainOperation& Op : PlainOperations)
      if (Op.List == List) {
        const QString Name = QString::fromLatin1(Op.Name);
        Lines << Group + u'=' + Name + u'=' + Name;
      }
  }
  return Lines;
}

bool SplitExplorerOperation(const QString& Line, QString& Group, QString& Operation, QString& Description) {
  const qsizetype First = Line.indexOf(u'=');
  if (First < 0) return false;
  // Only the first two separators count, so a later one stays in the description: "A=B=C=D" gives
  // "A", "B" and "C=D". A group or operation name must therefore not contain the sign itself. On
  // failure the output strings are left as they were.
  const qsizetype Second = Line.indexOf(u'=', First + 1);
  if (Second < 0) return false;
  Group = Line.left(First);
  Operation = Line.mid(First + 1, Second - First - 1);
  Description = Line.mid(Second + 1);
  return true;
}

void DefineExplorerOperations() {
  TUsageLogger* Logger = UsageLogger();
  if (!Logger) return;
  for (const QString& Line : ExplorerOperationLines()) {
    QString Group;
    QString Operation;
    QString Description;
    KYX_ASSERT_MSG(SplitExplorerOperation(Line, Group, Operation, Description),
                   QStringLiteral("Malformed explorer operation: ") + Line);
    Logger->DefineOperation(Group, Operation, Description);
  }
}

}  // namespace kyx
