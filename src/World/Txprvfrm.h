// The "Print preview" window: a report written to its stream appears in a read-only memo,
// from where it can be printed through the text stream factory.
#pragma once

#include "Platform/Vcl/Forms.h"
#include "World/TextStrm.h"

#include <QDialog>
#include <memory>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kyx {

class TTextPreviewForm;

// Collects lines for a preview form; freeing it shows them in the form's memo (when the form
// still exists) and restores the screen cursor, which shows the hourglass meanwhile.
class TPreviewStream : public TStringsText {
public:
  explicit TPreviewStream(TTextPreviewForm* AForm);
  ~TPreviewStream() override;

  TTextPreviewForm* Form() const { return FForm; }

private:
  friend class TTextPreviewForm;
  TPreviewStream(TTextPreviewForm* AForm, std::unique_ptr<TStringList> ABuffer);

  std::unique_ptr<TStringList> FBuffer;
  TTextPreviewForm* FForm;
  TCursor FSaveCursor;
};

class TTextPreviewForm : public QDialog {
public:
  explicit TTextPreviewForm(QWidget* AOwner = nullptr);
  ~TTextPreviewForm() override;

  // The form's stream, created on first use; the caller frees it to show the lines.
  TPreviewStream* PreviewStream();

  const QString& PrnHeader() const { return FPrnHeader; }
  void SetPrnHeader(const QString& Value) { FPrnHeader = Value; }
  const QString& PrnTitle() const { return FPrnTitle; }
  void SetPrnTitle(const QString& Value) { FPrnTitle = Value; }

  QPlainTextEdit* Memo() const { return FMemo; }
  QWidget* Panel1() const { return FPanel1; }
  QPushButton* PrintBtn() const { return FPrintBtn; }
  QPushButton* ExitBtn() const { return FExitBtn; }

  // Writes every memo line to a stream of the text stream factory (when it gives one).
  void PrintBtnClick();

private:
  friend class TPreviewStream;
  QPlainTextEdit* FMemo;
  QWidget* FPanel1;
  QPushButton* FPrintBtn;
  QPushButton* FExitBtn;
  QString FPrnHeader;
  QString FPrnTitle;
  TPreviewStream* FPreviewStream = nullptr;
};

// The open preview forms, oldest first (not owning).
const std::vector<TTextPreviewForm*>& PreviewForms();

}  // namespace kyx
