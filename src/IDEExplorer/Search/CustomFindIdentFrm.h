// The dialog "Find Identifier" of the custom identifier search: the user types an identifier
// or picks one from the list (the search history first, then the identifiers of the buffer)
// and chooses the direction. Typing filters the list and completes the edit with the first
// entry that starts with the typed text, the rest of it selected so that typing on replaces it.
#pragma once

#include "Controls/FormEx.h"

#include <QString>
#include <QStringList>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kyx {

// Letters, digits and underscores, not starting with a digit; no dots.
bool IsValidSearchIdent(const QString& Text);

class TKyxCustomFindIdentForm : public TFormEx {
  Q_OBJECT
public:
  explicit TKyxCustomFindIdentForm(QWidget* AOwner = nullptr);
  ~TKyxCustomFindIdentForm() override;

  // Ident is cleared first; the dialog offers History and starts at forward whatever Forward
  // was. On OK Ident is the edit's text and Forward the direction chosen; whether OK closed it.
  static bool Execute(const QStringList& History, QString& Ident, bool& Forward);

  QString FindText() const;
  void SetFindText(const QString& Value);
  const QStringList& History() const { return FHistory; }
  void SetHistory(const QStringList& Value);
  bool IsForward() const;
  void SetIsForward(bool Value);

  // Filters the list by the edit's text and completes the edit when the last key typed a
  // character (every change of the edit the dialog does not make itself).
  void UpdateList();
  // Closing with OK needs a valid identifier: EKvToolsException otherwise.
  void CheckCanClose();

  QLineEdit* FindEdit() const { return FFindEdit; }
  QListWidget* ListBox() const { return FListBox; }
  QGroupBox* DirectionGroup() const { return FDirectionGroup; }
  QRadioButton* ForwardButton() const { return FForward; }
  QRadioButton* BackwardButton() const { return FBackward; }
  QPushButton* OkButton() const { return FOkButton; }
  QPushButton* CancelButton() const { return FCancelButton; }

  void done(int Result) override;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  bool EditKeyDown(int Key, Qt::KeyboardModifiers Shift);
  void SelectRow(int Row, bool CopyToEdit);
  void CopyRowToEdit(int Row);

  QLineEdit* FFindEdit = nullptr;
  QListWidget* FListBox = nullptr;
  QGroupBox* FDirectionGroup = nullptr;
  QRadioButton* FForward = nullptr;
  QRadioButton* FBackward = nullptr;
  QPushButton* FOkButton = nullptr;
  QPushButton* FCancelButton = nullptr;
  bool FAdjustSelection = false;
  bool FChangingText = false;
  bool FUpdatingList = false;
  QStringList FHistory;
};

}  // namespace kyx
