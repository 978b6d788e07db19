// The "String scanner" page: which literals and lines the string scanner skips (the minimum
// length, two multi-line regular expressions and their case sensitivity), the comment tags that
// mark lines as unlocalized or for inspection, the default conversion and the editor's scroll
// offset. It copies its values by hand into the resource-string options and their scan filter.
#pragma once

#include "Options/Kyx.Options.Frame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kyx {

class TKyxSpinEdit;

class TKvStringScanOptionsForm : public TOptionsFrame {
  Q_OBJECT
public:
  // The syntax document in the add-in's folder.
  static constexpr const char* SyntaxDocument = "kv_regexp_syntax.htm";

  explicit TKvStringScanOptionsForm(QWidget* AParent = nullptr);
  ~TKvStringScanOptionsForm() override;

  // The class object of the page ("String scanner", "StringScanFilterOptions" below
  // "ResourceStringWizard").
  static TOptionsFrameClass Class();

  // The options and the scan filter into the controls; a filter not used shows empty.
  void LoadSettings() override;
  // Blank memos are emptied; each non-empty filter must compile (the engine's error); each tag
  // must begin with "//" after its leading blanks ("Invalid unlocalized comment tag", "Invalid
  // custom mark comment tag"). Failures raise.
  bool Validate() override;
  // The filter's values under its lock (an empty memo switches its filter off and keeps the
  // expression), then the options' values.
  void ApplySettings() override;
  // Opens the syntax document with the desktop's handler; EKvToolsException "Cannot open
  // syntax document" when that fails.
  void OpenSyntaxDocument();

  TKyxSpinEdit* MinStringLengthEdit() const { return FMinStringLength; }
  QPlainTextEdit* LineFilterMemo() const { return FLineFilter; }
  QPlainTextEdit* StringFilterMemo() const { return FStringFilter; }
  QCheckBox* CaseSensitiveBox() const { return FCaseSensitive; }
  QLineEdit* UnlocalizedEdit() const { return FUnlocalizedComment; }
  QLineEdit* CustomMarkEdit() const { return FCustomMarkComment; }
  QComboBox* DefaultConversionCombo() const { return FDefaultConversion; }
  TKyxSpinEdit* ScrollOffsetEdit() const { return FScrollOffset; }
  QLabel* SyntaxLink() const { return FSyntaxLink; }

protected:
  void AfterChangeScale() override;

private:
  void BuildLayout();

  TKyxSpinEdit* FMinStringLength = nullptr;
  QPlainTextEdit* FLineFilter = nullptr;
  QPlainTextEdit* FStringFilter = nullptr;
  QCheckBox* FCaseSensitive = nullptr;
  QLineEdit* FUnlocalizedComment = nullptr;
  QLineEdit* FCustomMarkComment = nullptr;
  QComboBox* FDefaultConversion = nullptr;
  TKyxSpinEdit* FScrollOffset = nullptr;
  QLabel* FSyntaxLink = nullptr;
};

}  // namespace kyx
