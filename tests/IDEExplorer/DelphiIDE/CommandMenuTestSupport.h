// The command menus as text: one line per visible item, "-" for a separator, a sub-menu as
// "Caption >" with its items indented below.
#pragma once

#include <QAction>
#include <QMenu>
#include <QString>
#include <QStringList>

namespace kyx::test {

inline void DumpCommandMenu(QMenu* Menu, const QString& Indent, QStringList& Lines) {
  for (QAction* Item : Menu->actions()) {
    if (!Item->isVisible()) continue;
    if (Item->isSeparator()) {
      Lines << Indent + QStringLiteral("-");
    } else if (Item->menu()) {
      Lines << Indent + Item->text() + QStringLiteral(" >");
      DumpCommandMenu(Item->menu(), Indent + QStringLiteral("  "), Lines);
    } else {
      Lines << Indent + Item->text();
    }
  }
}

inline QString CommandMenuText(QMenu* Menu) {
  QStringList Lines;
  DumpCommandMenu(Menu, QString(), Lines);
  return Lines.join(QLatin1Char('\n'));
}

}  // namespace kyx::test
