// The explorer's operations as the usage log knows them: one line per operation, "group=
// operation=description", the three groups in order ("Explorer Main", "Contents View",
// "Members View"). An operation named like an action is that action, described by its
// caption; six further operations name explorer activities that are not actions and end
// their groups.
#pragma once

#include <QString>
#include <QStringList>

namespace kyx {

// The group an action list's actions are counted under; empty for the lists that are not
// counted (the member filters and the contents order).
QString ExplorerOperationGroup(int ActionList);
// The lines of the table, in order.
QStringList ExplorerOperationLines();
// Defines every operation of the table with the usage logger (nothing without one). A line
// without its two separators is a programming error (an assertion).
void DefineExplorerOperations();
// The parts of one table line; false when it lacks a separator.
bool SplitExplorerOperation(const QString& Line, QString& Group, QString& Operation, QString& Description);

}  // namespace kyx
