// The lines of a text control (memo or rich edit) as a string list: one line a paragraph of
// the control's document. As a memo counts them, an empty last paragraph (the one after a
// final line break) is no line, so a document "a\n" holds one line and an empty one none.
#pragma once

#include "Platform/Rtl/Classes.h"

#include <QPointer>
#include <QTextDocument>

namespace kyx {

class TTextDocumentStrings : public TStrings {
public:
  // Over a document it does not own; a document that is gone reads as empty.
  explicit TTextDocumentStrings(QTextDocument* ADocument);
  const char* ClassName() const override { return "TTextDocumentStrings"; }

  int Count() const override;
  QString Get(int Index) const override;
  void Put(int Index, const QString& S) override;
  void Insert(int Index, const QString& S) override;
  void Delete(int Index) override;
  void Clear() override;

  QTextDocument* Document() const { return FDocument; }

private:
  void CheckIndex(int Index, int Limit) const;

  QPointer<QTextDocument> FDocument;
};

}  // namespace kyx
