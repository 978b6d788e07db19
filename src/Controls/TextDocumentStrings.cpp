/*
 * Edits a QTextDocument as numbered lines, where a line's index is its block number. Each change
 * goes through a temporary QTextCursor, and the line count is worked out anew from the blocks on
 * every call, so edits made elsewhere need no synchronising. The methods place or remove line
 * breaks so that the count moves by exactly one for an insertion or deletion of a single line.
 */
#include "Controls/TextDocumentStrings.h"

#include <QTextBlock>
#include <QTextCursor>

namespace kyx {

TTextDocumentStrings::TTextDocumentStrings(QTextDocument* ADocument) : FDocument(ADocument) {}

int TTextDocumentStrings::Count() const {
  if (!FDocument) return 0;
  const int blocks = FDocument->blockCount();
  // Only the last empty block is left out: "a\n\n" has three blocks and counts two lines.
  return FDocument->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
}

void TTextDocumentStrings::CheckIndex(int Index, int Limit) const {
  // The document test matters for Insert at 0, which would pass the range check even when the
  // document is gone.
  if (!FDocument || Index < 0 || Index >= Limit) IndexError(Index);
}

QString TTextDocumentStrings::Get(int Index) const {
  CheckIndex(Index, Count());
  return FDocument->findBlockByNumber(Index).text();
}

void TTextDocumentStrings::Put(int Index, const QString& S) {
  CheckIndex(Index, Count());
  const QTextBlock block = FDocument->findBlockByNumber(Index);
  QTextCursor cursor(FDocument);
  cursor.setPosition(block.position());
  // A block's length includes its separator, so one less selects the text and leaves the break.
  cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
  // An emptied last paragraph would stop counting as a line: it keeps a break after it.
  cursor.insertText(S.isEmpty() && !block.next().isValid() ? QStringLiteral("\n") : S);
}

void TTextDocumentStrings::Insert(int Index, const QString& S) {
  const int count = Count();
  // Index may equal the count, which appends.
  CheckIndex(Index, count + 1);
  QTextCursor cursor(FDocument);
  // An appended empty line needs a break of its own to count: "a" becomes "a\n\n", two lines.
  const QString emptyLineBreak = S.isEmpty() ? QStringLiteral("\n") : QString();
  if (Index < count) {
    cursor.setPosition(FDocument->findBlockByNumber(Index).position());
    cursor.insertText(S + u'\n');
  } else if (count < FDocument->blockCount()) {
    // Into the empty paragraph after the last line.
    cursor.setPosition(FDocument->lastBlock().position());
    cursor.insertText(S + emptyLineBreak);
  } else {
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(u'\n' + S + emptyLineBreak);
  }
}

void TTextDocumentStrings::Delete(int Index) {
  CheckIndex(Index, Count());
  const QTextBlock block = FDocument->findBlockByNumber(Index);
  QTextCursor cursor(FDocument);
  cursor.setPosition(block.position());
  // With its break when a paragraph follows; the last line leaves an empty paragraph, which
  // is no line.
  const QTextBlock next = block.next();
  cursor.setPosition(next.isValid() ? next.position() : block.position() + block.length() - 1, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
}

void TTextDocumentStrings::Clear() {
  if (!FDocument) return;
  QTextCursor cursor(FDocument);
  cursor.select(QTextCursor::Document);
  cursor.removeSelectedText();
}

}  // namespace kyx
