// What a tool bar shows, for the tests of the tool bar helpers and layouts.
#pragma once

#include "Platform/Vcl/ComCtrls.ToolBar.h"

#include <QString>
#include <QStringList>
#include <QWidget>

namespace kyx::test {

// The bar's items as the user sees them: names of the shown items, "|" for a separator.
inline QStringList ShownToolbarItems(const TToolBar& Bar) {
  QStringList result;
  for (int i = 0; i < Bar.ButtonCount(); ++i) {
    QWidget* item = Bar.Buttons(i);
    const auto* button = qobject_cast<TToolButton*>(item);
    if (button ? !button->Visible() : item->isHidden()) continue;
    result << (button && button->IsSeparatorStyle() ? QStringLiteral("|") : item->objectName());
  }
  return result;
}

}  // namespace kyx::test
