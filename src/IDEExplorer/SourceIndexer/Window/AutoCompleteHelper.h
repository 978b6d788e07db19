// Completion of the text typed into a combo box from a list of words: the typed text plus the
// rest of the first word that starts with it, the rest selected; and the moves of the
// selection's start by capital letters (Alt+Right, Alt+Left).
#pragma once

#include <QString>
#include <QStringView>

class QComboBox;
class QLineEdit;

namespace kyx {

class TSourceIndex;

// The words a completion looks in.
class TCompletionLookup {
public:
  virtual ~TCompletionLookup();
  virtual int Count() const = 0;
  virtual QString Item(int Index) const = 0;
  // A sorted lookup is searched by Find; an unsorted one entry by entry.
  virtual bool Sorted() const = 0;
  virtual bool CaseSensitive() const = 0;
  // Sorted only: True when S is an entry; Index is its position or where it would be.
  virtual bool Find(QStringView S, int& Index) const;
  // Whether Item starts with S, compared as the lookup orders its entries.
  virtual bool StartsWith(QStringView Item, QStringView S) const;
  // The entry that completes S: the one found, else the one at the insertion point when it
  // starts with S (sorted); the first that starts with S (unsorted). -1 when none.
  int Complete(QStringView S) const;
};

// The word list of an index: sorted by the index's own comparison, which also tells whether
// a word starts with a text (one case fold for both).
class TIndexWordLookup : public TCompletionLookup {
public:
  explicit TIndexWordLookup(const TSourceIndex& Index) : FIndex(Index) {}
  int Count() const override;
  QString Item(int Index) const override;
  bool Sorted() const override { return true; }
  bool CaseSensitive() const override;
  bool Find(QStringView S, int& Index) const override;
  bool StartsWith(QStringView Item, QStringView S) const override;

private:
  const TSourceIndex& FIndex;
};

class TAutoCompleteHelper {
public:
  explicit TAutoCompleteHelper(QComboBox* ComboBox);

  // Alt+Right and Alt+Left move the selection's start; True when the selection changed (the
  // key is consumed). Other keys: False.
  bool HandleKeyDown(int Key, Qt::KeyboardModifiers Modifiers);
  // A typed text (one character, or a surrogate pair): Backspace deletes; Tab closes the
  // drop-down list; Escape does nothing; another character completes from Lookup (nullptr: no
  // completion). True when the key was handled here (consumed).
  bool HandleKeyPress(const QString& Key, const TCompletionLookup* Lookup);
  // Deletes the selected text or else the character before the caret (a surrogate pair as a
  // whole).
  void HandleBackspace();
  // Shows Typed plus the rest of Item, the rest selected; True when the text changed.
  bool DoSelectItem(const QString& Typed, const QString& Item);
  void SelectText(int Start, int Length);
  // The text before the selection (or the caret).
  QString PreSelectedText() const;
  bool GotoNextWordBoundary();
  bool GotoPreviousWordBoundary();
  void DeleteSelectedText();
  void DeleteLastChar();
  bool HasSelectedText() const;

private:
  QLineEdit* Edit() const;
  int SelStart() const;
  int SelEnd() const;

  QComboBox* FComboBox;
};

}  // namespace kyx
