// The attributes written in front of a member on its own line ("[weak] FOwner: IInterface;",
// "[Test] procedure Run;"). They belong to the member: a command that writes the member anew
// from the code model writes them in front of it again.
#pragma once

#include "Editing/ModuleEditors.h"
#include "Engine/CodeItems.h"

#include <QString>
#include <QStringView>

#include <algorithm>

namespace kyx {

// Whether Text, blanks aside, is one or more bracketed attribute lists ("[weak]",
// "[Map('x'), Stored]"): brackets may nest, a string may hold a bracket.
inline bool IsAttributeText(QStringView Text) {
  int depth = 0;
  bool any = false;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const QChar c = Text[i];
    if (c == u'\'' && depth > 0) {
      const qsizetype close = Text.indexOf(u'\'', i + 1);
      if (close < 0) return false;
      i = close;
    } else if (c == u'[') {
      ++depth;
      any = true;
    } else if (c == u']') {
      if (--depth < 0) return false;
    } else if (depth == 0 && !c.isSpace()) {
      return false;
    }
  }
  return any && depth == 0;
}

// The text in front of Item on its declaration line, from the line's first non-blank
// character to the item's start, trimmed; empty when there is none.
inline QString TextBeforeItem(const TModuleEditor& Editor, const TCodeItem* Item) {
  if (!Item || Item->LineNr() < 0 || !Editor.Code() || Item->LineNr() >= Editor.Code()->Count()) return {};
  const QString line = Editor.GetCodeLine(Item->LineNr());
  const int start = std::clamp(Editor.RawItemStartPos(Item) - 1, 0, int(line.size()));
  return line.left(start).trimmed();
}

// The attributes in front of Item on its declaration line (trimmed), or empty when that text is
// none or other code.
inline QString AttributesBeforeItem(const TModuleEditor& Editor, const TCodeItem* Item) {
  const QString text = TextBeforeItem(Editor, Item);
  return IsAttributeText(text) ? text : QString();
}

}  // namespace kyx
