// Reading a list view's rows in tests: their captions in order, a row by caption.
#pragma once

#include "Platform/Vcl/ComCtrls.h"

#include <QStringList>

namespace kyx::test {

inline QStringList ItemCaptions(const TListView& List) {
  QStringList result;
  for (int i = 0; i < List.Items().Count(); ++i) result << List.Items()[i]->Caption();
  return result;
}

// The first row with that caption; nullptr when none has it.
inline TListItem* FindItem(const TListView& List, const QString& Caption) {
  for (int i = 0; i < List.Items().Count(); ++i)
    if (List.Items()[i]->Caption() == Caption) return List.Items()[i];
  return nullptr;
}

}  // namespace kyx::test
