// The spell checker's two dialogs: the check dialog (not modal) that shows a misspelled word
// in its line, red and bold, with the suggestions and the commands; and the options dialog
// with the user option of concatenated words and the custom dictionary's words.
#pragma once

#include "Controls/FormEx.h"
#include "WizardForms/KvLiveSpell.h"
#include "WizardForms/WizardDialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace kyx {

class TKvSpellCheckDialog : public TFormEx {
  Q_OBJECT
public:
  explicit TKvSpellCheckDialog(QWidget* AOwner = nullptr);
  ~TKvSpellCheckDialog() override;

  // Shows Line with its word Range red and bold, the suggestions (the first one in "Change
  // to", else the word itself), and Undo enabled when CanUndo.
  void ShowWord(const QString& Line, TSpellWordRange Range, const QStringList& Suggestions, bool CanUndo);
  // The word shown.
  QString Word() const { return FWord; }
  // The replacement the user chose.
  QString ChangeTo() const;

  QTextEdit* ContextView() const { return FContextView; }
  QLineEdit* ChangeToEdit() const { return FChangeToEdit; }
  QListWidget* SuggestionList() const { return FSuggestionList; }
  // The button of a command (caIgnore ... caCancel).
  QPushButton* Button(TSpellCheckAction Action) const;

  // Called with the command the user chose; caCancel when the window is closed (or Escape).
  std::function<void(TSpellCheckAction Action)> OnAction;

  void reject() override;

private:
  void Choose(TSpellCheckAction Action);

  QString FWord;
  QTextEdit* FContextView;
  QLineEdit* FChangeToEdit;
  QListWidget* FSuggestionList;
  QList<QPushButton*> FButtons;  // by action, caIgnore first
};

class TKvSpellOptionsDialog : public TWizardDialog {
  Q_OBJECT
public:
  // The dialog over the options, the caption of the user option, the custom dictionary's
  // words and the text naming the main dictionary.
  TKvSpellOptionsDialog(TKvSpellOptions Options, const QString& UserOptionCaption, const QStringList& CustomWords,
                        const QString& DictionaryText, QWidget* AOwner = nullptr);
  ~TKvSpellOptionsDialog() override;

  TKvSpellOptions Options() const;
  // The custom words as listed now.
  QStringList CustomWords() const;

  QCheckBox* AllowConcatenatedCheck() const { return FAllowConcatenatedCheck; }
  QListWidget* CustomWordList() const { return FCustomWordList; }
  QLineEdit* NewWordEdit() const { return FNewWordEdit; }
  QPushButton* AddWordBtn() const { return FAddWordBtn; }
  QPushButton* RemoveWordBtn() const { return FRemoveWordBtn; }
  QLabel* DictionaryLabel() const { return FDictionaryLabel; }

private:
  void AddWord();
  void RemoveWords();
  void UpdateButtons();

  TKvSpellOptions FOptions;
  QCheckBox* FAllowConcatenatedCheck;
  QListWidget* FCustomWordList;
  QLineEdit* FNewWordEdit;
  QPushButton* FAddWordBtn;
  QPushButton* FRemoveWordBtn;
  QLabel* FDictionaryLabel;
};

}  // namespace kyx
