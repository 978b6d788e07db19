// Breaks long Pascal source lines into lines no longer than a wrap width, only between
// tokens after a delimiter, with continuation lines indented.
#pragma once

#include "Engine/Tokenizers.h"
#include "Platform/Rtl/Classes.h"
#include "World/DataTyp.h"

#include <QString>

namespace kyx {

class TStringWrapper : public TObject {
public:
  // AStrings receives the output lines (not owned; must be given).
  TStringWrapper(TStrings* AStrings, int AIndention, int AWrapWidth, int ATabWidth);

  // Appends the wrapped lines of one source line to the output list.
  void WrapString(const QString& Line);
  void WrapStrings(const TStrings& Lines);

  // Characters after which a line may be broken.
  const TAnsiCharSet& Delimiters() const { return FDelimiters; }
  void SetDelimiters(const TAnsiCharSet& Value) { FDelimiters = Value; }
  // Extra indentation of continuation lines: 0 to WrapWidth div 2.
  int Indention() const { return FIndention; }
  void SetIndention(int Value);
  TSourceLanguageKind Language() const { return FLanguage; }
  void SetLanguage(TSourceLanguageKind Value) { FLanguage = Value; }
  TStrings* Strings() const { return FStrings; }
  int TabWidth() const { return FTabWidth; }
  void SetTabWidth(int Value);  // at least 1
  bool UseTabs() const { return FUseTabs; }
  void SetUseTabs(bool Value) { FUseTabs = Value; }
  int WrapWidth() const { return FWrapWidth; }
  void SetWrapWidth(int Value);  // at least 8

protected:
  // The 1-based index of the last character to keep on the line.
  virtual int FindBreakPos(const QString& Line);

private:
  TAnsiCharSet FDelimiters;
  int FIndention = 0;
  TSourceLanguageKind FLanguage = lanPascal;
  TStrings* FStrings;
  int FTabWidth = 1;
  bool FUseTabs = false;
  int FWrapWidth = 8;
};

}  // namespace kyx
