// Registering a class template: the dialog "Class Template" takes the template's file (typed or
// chosen with the browse button's file dialog) and, in the frame TCreateTemplateForm, its
// palette page, its name and whether to add it to the palette.
#pragma once

#include "Controls/Kyx.Base.Frame.h"
#include "Platform/Rtl/Classes.h"
#include "WizardForms/WizardDialogs.h"
#include "World/DataTyp.h"

#include <QString>
#include <QStringList>
#include <memory>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace kyx {

// The template's page, name and install flag.
class TCreateTemplateForm : public TBaseFrame {
  Q_OBJECT
public:
  explicit TCreateTemplateForm(QWidget* AParent = nullptr);
  ~TCreateTemplateForm() override;

  bool Install() const;
  void SetInstall(bool Value);
  // The combo box's text, trimmed.
  QString PalettePage() const;
  void SetPalettePage(const QString& Value);
  QString TemplateName() const;
  void SetTemplateName(const QString& Value);
  // The combo box's items.
  QStringList Pages() const;
  void SetPages(const QStringList& Value);

  QComboBox* PageCombo() const { return FPageCombo; }
  QLineEdit* NameEdit() const { return FNameEdit; }
  QCheckBox* InstallCheck() const { return FInstallCheck; }

private:
  QLabel* FPageLbl;
  QComboBox* FPageCombo;
  QLabel* FNameLbl;
  QLineEdit* FNameEdit;
  QCheckBox* FInstallCheck;
};

// The registration dialog. Execute shows it with the values set before; on OK they are read
// back from the frame and the file line.
class TCreateTemplateDialog : public TWizardDialog {
  Q_OBJECT
public:
  // The file dialog's filter, in the "caption|masks|..." form.
  static const QString PascalFilter;

  // Install True, language Object Pascal, page "Templates", no file.
  explicit TCreateTemplateDialog(QWidget* AOwner = nullptr);
  ~TCreateTemplateDialog() override;

  // Only Object Pascal has templates: another language fails an assertion.
  void SetLanguage(TSourceLanguageKind Value);
  TSourceLanguageKind Language() const { return FLanguage; }
  // The known pages the frame offers.
  TStringList& Pages() { return *FPages; }
  // True when the user confirmed with OK.
  bool Execute();

  // A preset file of another extension than the default one is cleared.
  void SetFileName(const QString& Value);
  const QString& FileName() const { return FFileName; }
  const QString& InitialDir() const { return FInitialDir; }
  void SetInitialDir(const QString& Value) { FInitialDir = Value; }
  bool Install() const { return FInstall; }
  void SetInstall(bool Value) { FInstall = Value; }
  const QString& TemplateName() const { return FTemplateName; }
  void SetTemplateName(const QString& Value) { FTemplateName = Value; }
  const QString& PalettePage() const { return FPalettePage; }
  void SetPalettePage(const QString& Value) { FPalettePage = Value; }
  QString DefaultExt() const { return QStringLiteral("pas"); }

  // The file dialog of the browse button, set up for the file line: the filter, the default
  // extension, the file's folder (or the initial folder) and its name.
  void PrepareFileDialog(QFileDialog& Dialog) const;
  // What an accepted file dialog does: the file line takes the file; an empty template name
  // takes the file's name.
  void FileChosen(const QString& FileName);

  QLineEdit* FileEdit() const { return FFileEdit; }
  QToolButton* BrowseBtn() const { return FBrowseBtn; }
  QFrame* TemplatePanel() const { return FTemplatePanel; }
  TCreateTemplateForm* TemplateForm() const { return FTemplateForm; }

protected:
  // The file line must name a file whose folder exists; a name without extension gets ".pas".
  void CheckClose() override;

private:
  void Browse();
  void LoadFrame();
  void ReadBack();

  bool FInstall = true;
  TSourceLanguageKind FLanguage = lanPascal;
  std::unique_ptr<TStringList> FPages;
  QString FPalettePage;
  QString FTemplateName;
  QString FFileName;
  QString FInitialDir;
  QLineEdit* FFileEdit;
  QToolButton* FBrowseBtn;
  QFrame* FTemplatePanel;
  TCreateTemplateForm* FTemplateForm;
};

}  // namespace kyx
