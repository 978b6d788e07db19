// The "Types Presets" dialog: the predefined type names of one language that the entity
// editors offer, one a line, with their count, the built-in defaults and a clean-up on OK.
#pragma once

#include "Controls/FormEx.h"
#include "World/DataTyp.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kyx {

class TKindButton;
class TStrings;

class TKvTypePresetsForm : public TFormEx {
  Q_OBJECT
public:
  // The window state is restored from the form state store when one is saved.
  explicit TKvTypePresetsForm(QWidget* AOwner = nullptr);
  ~TKvTypePresetsForm() override;

  // Edits Presets of Language in place; true when the user pressed OK (the list then holds
  // the memo's cleaned lines), false with the list unchanged.
  static bool Execute(TStrings& Presets, TSourceLanguageKind Language);

  TSourceLanguageKind Language() const { return FLanguage; }
  // Also shows "Language: <name>".
  void SetLanguage(TSourceLanguageKind Value);
  // The memo's lines into Strings (a trailing empty line is no line).
  void GetLines(TStrings& Strings) const;
  void SetLines(const TStrings& Strings);
  // "%d types": the memo's line count, less one when the last line is empty.
  void UpdateCount();
  // The store's built-in list of the language replaces the memo.
  void LoadDefaults();

  // With OK the memo is first cleaned by the type preset store; the window state is saved.
  void done(int Result) override;

  QPlainTextEdit* Memo() const { return FMemo; }
  QLabel* CountLabel() const { return FCountLabel; }
  QLabel* LanguageLabel() const { return FLanguageLabel; }
  TKindButton* OKBtn() const { return FOKBtn; }
  TKindButton* CancelBtn() const { return FCancelBtn; }
  QPushButton* DefaultsBtn() const { return FDefaultsBtn; }

private:
  TSourceLanguageKind FLanguage = lanPascal;
  QLabel* FLanguageLabel = nullptr;
  QLabel* FCountLabel = nullptr;
  QPlainTextEdit* FMemo = nullptr;
  TKindButton* FOKBtn = nullptr;
  TKindButton* FCancelBtn = nullptr;
  QPushButton* FDefaultsBtn = nullptr;
};

}  // namespace kyx
