// The list editor of a ";"-separated list (a search path, the unit aliases, the defines): one
// line per entry, with Add, Replace, Delete, Up and Down, and for folder lists a browse button.
#pragma once

#include "Controls/FormEx.h"

#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace kyx {

// The folder last chosen in any list editor while the program runs.
QString& GlobalLastSelectedPath();

class TKvCommaTextForm : public TFormEx {
  Q_OBJECT
public:
  explicit TKvCommaTextForm(QWidget* AOwner = nullptr);
  ~TKvCommaTextForm() override;

  // Shows the editor for Text; on OK replaces Text with the edited list and answers true.
  static bool Execute(const QString& ACaption, const QString& APrompt, QString& Text, bool IsDirList);

  // The lines of a ";"-separated text: empty pieces become empty lines; "" (two double
  // quotes) is one empty line, an empty text none.
  static QStringList SplitText(const QString& Text);
  // The lines joined with ";"; a single empty line gives "" (two double quotes).
  static QString JoinLines(const QStringList& Lines);

  // The steps of Execute, for the program and the tests: caption, prompt, the browse
  // button's visibility and the lines (none selected).
  void Setup(const QString& ACaption, const QString& APrompt, const QString& Text, bool IsDirList);
  QString ResultText() const;
  QStringList Lines() const;

  // The folder the browse dialog starts in: the input text; else the folder last chosen in
  // this editor; else the last line (from the end) that is an existing folder; else the
  // folder last chosen in any list editor.
  QString BrowseStartFolder() const;
  // Takes a chosen folder: the input shows it, and it becomes this editor's and the
  // program's last chosen folder.
  void FolderChosen(const QString& Folder);

  // The actions, as the buttons run them.
  void AddLine();
  void ReplaceLine();
  void DeleteLine();
  void MoveUp();
  void MoveDown();
  // Sets each button's enabled state from the input and the selection.
  void UpdateActions();

  QLabel* PromptLabel() const { return FPrompt; }
  QLineEdit* Edit() const { return FEdit; }
  QListWidget* List() const { return FList; }
  QPushButton* AddButton() const { return FAdd; }
  QPushButton* ReplaceButton() const { return FReplace; }
  QPushButton* DeleteButton() const { return FDelete; }
  QPushButton* UpButton() const { return FUp; }
  QPushButton* DownButton() const { return FDown; }
  QToolButton* BrowseButton() const { return FBrowse; }

protected:
  void done(int Result) override;

private:
  void Browse();
  // Whether the input is not empty and no line equals it without regard to case.
  bool InputIsNew() const;
  void MoveLine(int Delta);

  QLabel* FPrompt;
  QLineEdit* FEdit;
  QToolButton* FBrowse;
  QListWidget* FList;
  QPushButton* FAdd;
  QPushButton* FReplace;
  QPushButton* FDelete;
  QPushButton* FUp;
  QPushButton* FDown;
  QString FLastSelectedPath;
};

}  // namespace kyx
