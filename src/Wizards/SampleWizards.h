// The text wizards: each rewrites the text of the active module as a whole inside one edit of
// its module editor (so one undo takes the change back): re-casing the reserved words,
// expanding leading tabs, trimming white space, turning the selected lines into a chain of
// string literals and re-filling leading white space with tabs.
//
// The content lines of a multi-line string («'''» ... «'''») are text, not code: the
// line-based wizards leave them and their closing line alone, and the reserved-word wizard
// changes nothing but the reserved-word tokens themselves.
#pragma once

#include "Editing/ModuleEditors.h"
#include "World/DataTyp.h"
#include "World/Editable.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace kyx {

class TEnumInfo;
class TRegistry;

enum TReservedWordStyle : uint8_t { rwsLower, rwsUpper, rwsFirstCapital };

const TEnumInfo& ReservedWordStyleInfo();

// The editor type of the reserved-word options ("Format Reserved Words").
inline constexpr uint16_t etResWordFmtOptions = 412;

// The options of the reserved-word wizard, persisted by their published names.
class TResWordFmtOptions : public QObject, public TEditable {
  Q_OBJECT
  Q_PROPERTY(bool DontAskMeAgain READ DontAskMeAgain WRITE SetDontAskMeAgain)
  Q_PROPERTY(kyx::TReservedWordStyle ReservedWordStyle READ ReservedWordStyle WRITE SetReservedWordStyle)

public:
  TResWordFmtOptions();
  const char* ClassName() const override { return "TResWordFmtOptions"; }
  uint16_t EditorType() const override { return etResWordFmtOptions; }

  bool DontAskMeAgain() const { return FDontAskMeAgain; }
  void SetDontAskMeAgain(bool Value) { FDontAskMeAgain = Value; }
  TReservedWordStyle ReservedWordStyle() const { return FReservedWordStyle; }
  void SetReservedWordStyle(TReservedWordStyle Value) { FReservedWordStyle = Value; }

private:
  bool FDontAskMeAgain = false;
  TReservedWordStyle FReservedWordStyle = rwsLower;
};

// The one options object while the wizards are started; nil otherwise.
TResWordFmtOptions* ResWordFmtOptions();

// The lines (0-based) that belong to a multi-line string after its opening line: its
// content lines and its closing line (to the end of the text when it is never closed).
std::vector<bool> MultiLineStringLines(const QStringList& Lines);

// Every leading tab expanded to the next multiple of TabWidth; then the trailing lines that
// hold only white space removed. Lines inside multi-line strings stay.
void ExpandTabsInLines(QStringList& Lines, int TabWidth);
// Every line without its trailing white space; then trailing empty lines removed. Lines
// inside multi-line strings stay.
void TrimWhiteSpaceInLines(QStringList& Lines);
// Leading white space re-filled with tabs of TabWidth and blanks; white-space-only lines
// emptied; trailing empty lines removed. Lines inside multi-line strings stay.
void OptimalFillTabsInLines(QStringList& Lines, int TabWidth);
// The string literal expression of Line, the Number-th selected line; it may hold line
// breaks (CR LF) where a piece is closed.
QString CodeLineToString(const QString& Line, int Number);

// The wizards' common frame: opens the edit (refusing read-only buffers), hands the buffer's
// lines to Transform and writes the whole text back with ReplaceCode and CheckLineBreaks
// when it changed.
class TTextWizard : public TModuleEditorWizard {
public:
  using TModuleEditorWizard::TModuleEditorWizard;
  void Run() override;

protected:
  // Whether the hourglass shows while the wizard works.
  virtual bool ShowsWaitCursor() const { return true; }
  // Called before the edit opens; may abort.
  virtual void Prepare() {}
  virtual void Transform(QStringList& Lines) = 0;
  int TabWidth() const;
};

class TFormatReservedWordsWizard : public TTextWizard {
public:
  using TTextWizard::TTextWizard;
  static TSourceLanguages SupportedLanguages() { return {lanPascal}; }
  // Text with every reserved word (an identifier token) in Style; everything else as it is.
  static QString FormatReservedWords(const QString& Text, TReservedWordStyle Style);
  void LoadOptions(TRegistry& R) override;
  void SaveOptions(TRegistry& R) override;

protected:
  // Unless "don't ask me again" is set, the options dialog; cancelled: the silent abort.
  void Prepare() override;
  void Transform(QStringList& Lines) override;
};

class TExpandTabsWizard : public TTextWizard {
public:
  using TTextWizard::TTextWizard;
  static TSourceLanguages SupportedLanguages() { return {lanUndefined, lanPascal}; }

protected:
  void Transform(QStringList& Lines) override { ExpandTabsInLines(Lines, TabWidth()); }
};

class TTrimWhiteSpaceWizard : public TTextWizard {
public:
  using TTextWizard::TTextWizard;
  static TSourceLanguages SupportedLanguages() { return {lanUndefined, lanPascal}; }

protected:
  void Transform(QStringList& Lines) override { TrimWhiteSpaceInLines(Lines); }
};

// Needs a selection ("Nothing selected"); its whole lines become the literal chain.
class TCodeToStringWizard : public TTextWizard {
public:
  using TTextWizard::TTextWizard;
  static TSourceLanguages SupportedLanguages() { return {lanUndefined, lanPascal}; }

protected:
  bool ShowsWaitCursor() const override { return false; }
  void Prepare() override;
  void Transform(QStringList& Lines) override;

private:
  int FFirstLine = 0;
  int FLastLine = 0;
};

class TOptimalFillTabsWizard : public TTextWizard {
public:
  using TTextWizard::TTextWizard;
  static TSourceLanguages SupportedLanguages() { return {lanUndefined, lanPascal}; }

protected:
  void Transform(QStringList& Lines) override { OptimalFillTabsInLines(Lines, TabWidth()); }
};

// Start-up: registers the five wizards (in the order above) and makes the options object;
// the shutdown unregisters them and frees it.
void InitializeSampleWizards();
void FinalizeSampleWizards();

}  // namespace kyx
