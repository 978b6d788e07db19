// The "Custom Difference" dialog of the viewer: the two files to compare (with their histories,
// a browse dialog each and files dropped on the dialog), the mode and the line engine's
// settings.
#pragma once

#include "Controls/FormEx.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QPushButton;
class QSpinBox;

namespace kyx {

class TComboHistory;
struct TStringsDifferenceSettings;

// The caption the main window gives the dialog.
inline constexpr char SDifferenceForFiles[] = "Difference for Files";
// The prefix "$" + this + ">" that a file name of a model may carry.
inline constexpr char SModel[] = "Model";
inline constexpr char SFileNotFoundOnDisk[] = "File \"%s\" not found on disk";
// A name that stands for a folder, a FIFO or a device: it is never read.
inline constexpr char SFileNotRegular[] = "File \"%s\" is not a regular file";
// The filter of the open dialog, in the "caption|masks|caption|masks" form.
inline constexpr char SDiffOpenFilter[] =
    "Delphi source files|*.pas;*.dpr;*.dpk|Delphi unit sources|*.pas|Delphi project sources|*.dpr|"
    "Delphi package sources|*.dpk|All files|*.*";

// The name filters of a file dialog for a filter in the "caption|masks|..." form: one per
// caption, its masks (separated by ";") after it in parentheses.
QStringList FileDialogNameFilters(const QString& Filter);

class TCustomDiffForm : public TFormEx {
  Q_OBJECT
public:
  explicit TCustomDiffForm(QWidget* AOwner = nullptr);
  ~TCustomDiffForm() override;

  // The filter index of the open dialog remembered after OK (1-based, initially 1) while the
  // program runs.
  static int LastFilterIndex();
  static void SetLastFilterIndex(int Value);

  void AddMode(const QString& Caption);
  QString FileLeft() const;
  void SetFileLeft(const QString& Value);
  QString FileRight() const;
  void SetFileRight(const QString& Value);
  int Mode() const;
  void SetMode(int Value);
  void GetSettings(TStringsDifferenceSettings& Settings) const;
  void SetSettings(const TStringsDifferenceSettings& Settings);
  // Shows the dialog modally; True on OK, and then the open dialog's filter index is remembered.
  bool Execute();

  // Browse for the file of one side: the open dialog starts at that side's file name and a
  // confirmed choice becomes its text.
  void Browse(QComboBox* Edit);

  QComboBox* FileLeftEdit() const { return FFileLeftEdit; }
  QComboBox* FileRightEdit() const { return FFileRightEdit; }
  QPushButton* BrowseLeftBtn() const { return FBrowseLeftBtn; }
  QPushButton* BrowseRightBtn() const { return FBrowseRightBtn; }
  QCheckBox* IgnoreCaseBox() const { return FIgnoreCaseBox; }
  QCheckBox* IgnoreLeadingBlanksBox() const { return FIgnoreLeadingBlanksBox; }
  QCheckBox* IgnoreTrailingBlanksBox() const { return FIgnoreTrailingBlanksBox; }
  QSpinBox* EqualWindowEdit() const { return FEqualWindowEdit; }
  QSpinBox* ResyncWindowEdit() const { return FResyncWindowEdit; }
  QComboBox* ModeCombo() const { return FModeCombo; }
  QPushButton* OKBtn() const { return FOKBtn; }
  QPushButton* CancelBtn() const { return FCancelBtn; }
  QFileDialog* OpenDialog() const { return FOpenDialog; }
  // The histories, made on first use.
  TComboHistory* LeftHistory();
  TComboHistory* RightHistory();

  void done(int Result) override;

protected:
  void DoShow() override;
  void FilesDropped(TStrings* Files, int X, int Y, bool& Handled) override;

private:
  // The open dialog's filter index (1-based).
  int FilterIndex() const;
  void SetFilterIndex(int Value);

  QComboBox* FFileLeftEdit;
  QComboBox* FFileRightEdit;
  QPushButton* FBrowseLeftBtn;
  QPushButton* FBrowseRightBtn;
  QCheckBox* FIgnoreCaseBox;
  QCheckBox* FIgnoreLeadingBlanksBox;
  QCheckBox* FIgnoreTrailingBlanksBox;
  QSpinBox* FEqualWindowEdit;
  QSpinBox* FResyncWindowEdit;
  QComboBox* FModeCombo;
  QPushButton* FOKBtn;
  QPushButton* FCancelBtn;
  QFileDialog* FOpenDialog;
  TComboHistory* FLeftHistory = nullptr;
  TComboHistory* FRightHistory = nullptr;
};

}  // namespace kyx
